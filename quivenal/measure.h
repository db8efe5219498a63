// The measuring tool: three points, their positions and the great-circle distances.
#pragma once

#include <string>
#include <string_view>

std::string formatAngle(double value, std::string_view letters);
void measureDistances();
