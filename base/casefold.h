// Names compared as DOS compares them: letters without regard to case.
#pragma once

#include <string_view>

namespace platform {

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace platform
