/*
 * Cuts a screen row after its last non-blank character; a row of blanks becomes empty, since npos
 * + 1 is 0.
 */
#include "support/console_text.h"

#include "pc/console.h"

namespace testsupport {

std::string textAt(int row) {
    std::string line = console::screenLine(row);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

} // namespace testsupport
