// The one door to the host: the DOS, BIOS, console, mouse, speaker and coprocessor services
// the programs call, in our own terms. One backend (a window, or headless) stands behind it,
// chosen once by platform::start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/adapter.h"
#include "platform/exitchain.h"
#include "platform/files.h"

namespace platform {

struct ProgramInfo {
    const char* name;       // "quivenal", "regrid"
    const char* synopsis;   // one line: what the program does
    const char* parameters; // what the program's own (non --) parameters are, for --help
    // A command-line tool runs without a window unless --window asks for one.
    bool isHeadlessByDefault = false;
    // The options of a program with a display cycle and bundled data: --clock, --clock-step,
    // --snapshot, --script, --fpu and --data. A program without them refuses them.
    bool hasClockOptions = true;
};

// Takes the host options (beginning with "--") out of the command line, chooses the backend
// and keeps the rest as the program's parameters. Returns -1 to go on, or the exit code to
// end with at once (0 after --help or --version, 2 for a bad option, with a message).
int start(int argc, char** argv, const ProgramInfo& info);

// The display cycle calls this when a pass has been shown (headless: --snapshot and the
// script's "passes N" count these).
void endOfPass();

bool isHeadless();

// Display passes ended so far.
long passesEnded();

// Everything back to power-on: the card, the text screen, input, clock, parameters, and the
// headless backend with no script (for tests; start does it too).
void resetPlatform();

// What the speaker does (the window also sounds it).
struct SpeakerState {
    bool isSounding = false;
    int frequencyHz = 0;
    int toneCount = 0; // tones started so far
};
extern SpeakerState speaker;

} // namespace platform

namespace dos {

struct DateTime {
    int year = 0, month = 0, day = 0;     // 1980.., 1..12, 1..31
    int hour = 0, minute = 0, second = 0; // one consistent moment
};
// The PC clock's local date and time of day, read as one moment.
DateTime readDateTime();

// The program's parameters, host options taken out: 1..paramCount().
int paramCount();
std::string paramStr(int index);

// Standard output, for text meant to be redirected (REGRID's report).
void writeStandardOutput(std::string_view text);

} // namespace dos

namespace bios {

// The timer tick count (about 18.2 per second) and its low byte at 0040:006C.
uint32_t tickCount();
inline uint8_t tickByte() {
    return static_cast<uint8_t>(tickCount() & 0xFF);
}
// Sleeps until the tick byte differs from lastTick (never a busy loop).
void waitForTickChange(uint8_t lastTick);

// Keyboard shift flags at 0040:0017: bit 2 Ctrl held, bit 3 Alt held. Only a pointer poll
// reads them: in a scripted run the script moves on there.
constexpr uint8_t CtrlFlag = 0x04;
constexpr uint8_t AltFlag = 0x08;
uint8_t shiftFlags();

// Video service: set mode (10h graphics, 03h text; bit 7 keeps video memory), select the
// display page (waits for the next display refresh, as a flip at vertical retrace does),
// load the 17 palette registers, and fetch a ROM character set (height 14 or 8; nullptr
// when the adapter has none).
void setVideoMode(uint8_t mode);
void selectDisplayPage(int page);
void setPaletteRegisters(const uint8_t* table);
const uint8_t* romCharacterSet(int height);

} // namespace bios

namespace console {

constexpr int Columns = 80;
constexpr int Rows = 25;

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
};

void clearScreen(); // blanks in the current attribute, cursor home
void setTextAttribute(uint8_t attribute);
uint8_t textAttribute();
void gotoXY(int column, int row);  // 1-based, as on the screen: (1, 1) top left
int cursorColumn();                // 1-based
int cursorRow();                   // 1-based
void write(std::string_view text); // at the cursor, in the current attribute; scrolls
void writeLine(std::string_view text = {});

// Reads a typed line with echo and Backspace, at most maxLength characters, ended by Enter.
std::string readLine(std::size_t maxLength);
// True when a key is waiting. Never takes a key from a script: only blocking reads,
// pointer polls and the end of a pass do.
bool keyPressed();
// Waits until a key is waiting, without reading it (use it instead of looping on keyPressed).
void waitForKey();
// Waits for a key: ASCII, or 0 and then the scan code on the next call for extended keys.
uint8_t readKey();

// Waits this long, the window kept alive meanwhile; headless runs do not wait.
void delay(int milliseconds);

Cell cellAt(int column, int row); // 1-based
std::string screenLine(int row);  // the row's characters as code page 437 bytes

} // namespace console

namespace mouse {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
// True when a driver is installed (the INT 33h vector is set).
bool isDriverInstalled();
// The driver call: function number in ax; 0 reset, 3 position and buttons, 4 set position,
// 7 horizontal range, 8 vertical range.
void interrupt(Registers& registers);

} // namespace mouse

namespace speaker {

void toneOn(int frequencyHz);
void toneOff();

} // namespace speaker

namespace fpu {

enum class Coprocessor { none = 0, i8087 = 1, i80287 = 2, i80387 = 3 };
Coprocessor detect();

} // namespace fpu
