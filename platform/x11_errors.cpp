#include "platform/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <cstdlib>
#include <dlfcn.h>

namespace platform {

namespace {

XErrorHandler previousHandler = nullptr;

int passOverMessageToClosedWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

void passOverMessagesToClosedWindows() {
    if (std::getenv("DISPLAY") == nullptr || previousHandler != nullptr) return;
    // The copy of Xlib that SDL opens next is this one; it stays loaded for the run, so that
    // the handler is not lost with it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (xlib == nullptr) return;
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setErrorHandler != nullptr)
        previousHandler = setErrorHandler(passOverMessageToClosedWindow);
}

} // namespace platform
