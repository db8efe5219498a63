// The measuring tool: three points, their positions and the great-circle distances.
#pragma once

#include <string>
#include <string_view>

namespace quivenal {

// Degrees, minutes and seconds (truncated) with a hemisphere letter: 11 characters.
std::string formatAngle(double value, std::string_view letters);
// The great-circle angle in radians between two points given in degrees.
double centralAngle(double latitudeP, double longitudeP, double latitudeQ, double longitudeQ);
void measureDistances();

} // namespace quivenal
