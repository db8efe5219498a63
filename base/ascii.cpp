/*
 * Copies the text before changing its case byte by byte, so the caller's text stays untouched, and
 * compares two texts by upper-casing pairs of bytes without building copies.
 */
#include "base/ascii.h"

std::string asciiUpperCopy(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = asciiUpper(c);
    return upper;
}

std::string asciiLowerCopy(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = asciiLower(c);
    return lower;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}
