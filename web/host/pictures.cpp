// Pictures written to files, on the web page: the page has no files of the user's to write,
// so the headless runs that write them (--snapshot, a script's snap) are not made there and
// each writer says so. The page scales the screen with its canvas instead.
#include "host/pictures.h"

#include <cctype>

namespace platform {

namespace {

constexpr const char* NoFiles = "the web page writes no files";

} // namespace

bool isPngName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".png";
}

bool writePng(const std::string&, const ScreenPixels&, std::string& error, const PictureSize&) {
    error = NoFiles;
    return false;
}

bool canWritePicture(const std::string&, std::string& error) {
    error = NoFiles;
    return false;
}

bool writeTextFile(const std::string&, const std::string&, std::string& error) {
    error = NoFiles;
    return false;
}

} // namespace platform
