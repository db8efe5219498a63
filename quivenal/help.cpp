/*
 * Writes the help text to the text console in its own colours, then sets the normal attribute for
 * whatever is written next. The caller chooses whether it also beeps and holds the screen until a
 * key is pressed; the HELP keyword does not wait.
 */
#include "quivenal/help.h"

#include <string>

#include "pc/pc.h"

namespace quivenal {

namespace {

constexpr uint8_t HelpAttribute = 0x1E;   // yellow on blue
constexpr uint8_t NormalAttribute = 0x0E; // yellow on black
constexpr int BeepFrequencyHz = 440;
constexpr int BeepDurationMs = 250;
constexpr int PromptColumn = 20;
// The three heading lines and the nineteen of the table take rows 1 to 22, so only two more fit
// above the prompt.
constexpr int PromptRow = 25;

// Indexed by the coprocessor kind: none, 8087, 80287, 80387.
constexpr const char* CoprocessorText[] = {"out 80x87", " 8087", " 80287", " 80387"};

constexpr const char* HelpLinesAfterDisplay[] = {
    "  Command Line parameters:",
    "    MAP1 .. MAPn  NOMAP - map type",
    "    LINEn NOLINE - latitude/longitude lines every n degrees",
    "    SHOWLL HIDELL - show or hide Latitude/Longitude numbers",
    "    MARK NOMARK CITY NOCITY - city names and locations",
    "    QUIET SOUND - beep on screen update",
    "    NORM REV LIGHT DARK SHOWCH HIDECH SHOWMN HIDEMN- screen handling",
    "    NONE TIME SUN FULL - legend information",
    "    CSET COLORnxxyy - change screen colors",
    "    NOCOPY - bypass this message on program start",
    "  Key entry parameters:",
    "    Function Key 1 - Help (this screen)",
    "    F - Change display time to real time ratio",
    "    T - change absolute display time",
    "    R - restore display time and rate to system clock time",
    "    Z - zoom",
    "    D - measure distances",
    "    P - change command line parameters",
    "    X or Escape - return to DOS",
};

// Returns at once when no key is waiting.
void discardWaitingKeys() {
    while (console::keyPressed()) console::readKey();
}

} // namespace

void showHelp(bool wait) {
    console::setTextAttribute(HelpAttribute);
    console::clearScreen();
    console::writeLine("QUIVENAL 3.01, 88/11/27");
    console::writeLine("  Shows the current sun position and the sunlit area on the earth.");
    const auto coprocessor = static_cast<int>(fpu::detect());
    // The entry completes the word "with": kind 0 gives "without 80x87", kind 2 "with 80287". The
    // mask keeps the index within the four entries.
    console::writeLine(std::string("  Produces 630x350 Color Graphics on an EGA/VGA monitor with") +
                       CoprocessorText[coprocessor & 3]);
    for (const char* line : HelpLinesAfterDisplay) console::writeLine(line);

    if (wait) {
        // The tone sounds until toneOff, so the delay between them sets its length.
        speaker::toneOn(BeepFrequencyHz);
        console::delay(BeepDurationMs);
        speaker::toneOff();
        console::gotoXY(PromptColumn, PromptRow);
        console::write("Press any key to continue");
        // Keys typed before or during the beep are dropped here, or one of them would end the wait
        // before the text could be read.
        discardWaitingKeys();
        // The key that ends the wait, and the second code of an extended key, are not seen
        // by the program.
        console::waitForKey();
        discardWaitingKeys();
    }
    // Reached with or without the wait; text already on the screen keeps its blue background.
    console::setTextAttribute(NormalAttribute);
}

} // namespace quivenal
