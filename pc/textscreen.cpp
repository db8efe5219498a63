// The text screen's buffer, which the console writes and the backends show.
#include "pc/textscreen.h"

namespace platform {

TextScreen textScreen;

void resetTextScreen() {
    textScreen.cells.fill(console::Cell{' ', 0x07});
    textScreen.column = 0;
    textScreen.row = 0;
    textScreen.attribute = 0x07;
    ++textScreen.serial;
}

} // namespace platform
