// The window backend.
#include "platform/backend.h"
#include "platform/options.h"

namespace platform {

bool openWindow(const HostOptions&, std::string& error) {
    error = "the window is not available yet";
    return false;
}

} // namespace platform
