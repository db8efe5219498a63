// The one X error the window backend expects and passes over, kept apart from the backend so
// that Xlib's names stay out of it.
#pragma once

namespace platform {

// SDL wakes its own event wait by sending the window a message over a second X connection.
// When the window closes at that moment the server answers BadWindow, and Xlib's default
// handler would end the program with code 1. From this call on such an answer is passed
// over; every other X error goes to Xlib's default handler as before. Call it before SDL
// opens its video: SDL keeps the handler it finds and puts it back when it closes, which is
// when that answer arrives.
void passOverMessagesToClosedWindows();

} // namespace platform
