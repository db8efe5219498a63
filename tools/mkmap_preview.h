// A picture of the map on page 0 of the card, in the clock's daylight colours, as PNG: for
// looking at a map without running the clock.
#pragma once

#include <string>

namespace mkmap {

struct PreviewError {
    std::string message;
};

// Writes page 0 (all four planes) as a 640 x 350 PNG; throws PreviewError on failure.
void writePreview(const std::string& path);

} // namespace mkmap
