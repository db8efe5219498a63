// The equirectangular projection between degrees and pixels of the one map on the screen,
// and the longitude window into which longitudes are brought before they are projected.
#pragma once

#include <cstdint>

#include "common/mapfile.h"

namespace quivenal {

// The clock's map bounds are those of the map format.
using mapfile::MapBounds;

struct Viewport {
    mapfile::MapBounds bounds;
    double scaleX = 640.0 / 360; // pixels per degree of longitude
    double scaleY = 350.0 / 180; // pixels per degree of latitude
    double lonLow = -180;
    double lonHigh = 180;
};
extern Viewport viewport;
void resetViewport();

void setViewport(const mapfile::MapBounds& bounds); // run-time error 200 for an empty range
void wrapLongitude(double& lon);
void wrapAngle180(double& a);
int16_t longitudeToX(double lon);
int16_t latitudeToY(double lat);
double yToLatitude(int16_t y);
double xToLongitude(int16_t x);

} // namespace quivenal
