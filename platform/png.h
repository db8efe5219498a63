// Writing the 640 x 350 screen as a PNG file, and a text file beside it.
#pragma once

#include <string>

#include "platform/screen.h"

namespace platform {

// False, with a message in error, when the file cannot be written (nothing is left behind).
bool writePng(const std::string& path, const ScreenPixels& pixels, std::string& error);
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);

} // namespace platform
