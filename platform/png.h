// Writing the screen as a PNG file, as it is or scaled to any size, and a text file beside
// it.
#pragma once

#include <string>

#include "platform/scaler.h"
#include "platform/screen.h"

namespace platform {

// Whether a file name ends in ".png", in any case.
bool isPngName(const std::string& path);

// False, with a message in error, when the file cannot be written (nothing is left behind).
// The picture is a palette PNG while it has at most 256 colours, else truecolour.
bool writePng(const std::string& path, const ScreenPixels& pixels, std::string& error,
              const PictureSize& size = {});
// The same, written beside path under a temporary name and then renamed over it, so that a
// reader of path only ever sees a whole picture.
bool replacePng(const std::string& path, const ScreenPixels& pixels, const PictureSize& size,
                std::string& error);
// Whether replacePng can work on path: its folder takes new files and path is not there or
// a regular file. Says why not in error.
bool canReplacePng(const std::string& path, std::string& error);
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);

} // namespace platform
