// The text console as the tests read it.
#pragma once

#include <string>

namespace testsupport {

// The characters of a row (1-based) with its trailing blanks removed.
std::string textAt(int row);

} // namespace testsupport
