// Writing the screen as a PNG file, as it is or scaled to any size, and a text file beside
// it.
#pragma once

#include <string>

#include "host/render.h"
#include "host/scaler.h"

namespace platform {

// Whether a file name ends in ".png", in any case.
bool isPngName(const std::string& path);

// Writes the picture as path, whole: it has no name until it is complete and then takes the
// place of whatever entry path names (a link is replaced, never written through), so a
// reader only ever sees a whole picture and a failure leaves the old file as it was. False,
// with one line that names the file or its folder and the cause in error. The picture is a
// palette PNG while it has at most 256 colours, else truecolour.
bool writePng(const std::string& path, const ScreenPixels& pixels, std::string& error,
              const PictureSize& size = {});
// Whether pictures can be written as path: its folder is there and takes new files, and path
// is not there or a regular file (or a link to one). Says why not in error.
bool canWritePicture(const std::string& path, std::string& error);
// Writes a text file whole, as writePng writes a picture.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);

} // namespace platform
