// The window backend, which start opens unless the run is headless.
#pragma once

#include <string>

namespace platform {

struct HostOptions;
// Opens the window backend (false, with the reason, when there is no display).
bool openWindow(const HostOptions& options, std::string& error);

} // namespace platform
