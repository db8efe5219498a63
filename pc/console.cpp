// The text console: an 80 x 25 buffer of characters and attributes with a cursor, written
// with scrolling, and keyboard input: key waiting, key reads, line input with echo.
#include "pc/console.h"

#include <algorithm>

#include "pc/backend.h"
#include "pc/exitchain.h"
#include "pc/textscreen.h"

namespace platform {

InputState input;

// The scan code still owed after a 0 counts as a waiting key, even when the queue is empty.
bool isKeyWaiting() {
    return input.hasPendingScan || !input.keys.empty();
}

void queueKeyStroke(KeyStroke key) {
    input.keys.push_back(key);
}

} // namespace platform

namespace console {

namespace {

using platform::textScreen;

// The ranges overlap, which std::copy allows here because the destination starts before the
// source. The cursor stays put; newLine relies on that to remain on the bottom row.
void scrollUp() {
    std::copy(textScreen.cells.begin() + Columns, textScreen.cells.end(), textScreen.cells.begin());
    std::fill(textScreen.cells.end() - Columns, textScreen.cells.end(),
              Cell{' ', textScreen.attribute});
}

void newLine() {
    textScreen.column = 0;
    if (textScreen.row == Rows - 1)
        scrollUp();
    else
        ++textScreen.row;
}

// Relies on column and row being inside the screen on entry, and leaves them so, which keeps the
// cell index in range.
void putCharacter(uint8_t character) {
    switch (character) {
    case '\r':
        textScreen.column = 0;
        return;
    case '\n':
        newLine();
        return;
    case '\b':
        if (textScreen.column > 0) --textScreen.column;
        return;
    case 7:
        return; // the bell: the programs sound the speaker themselves
    default:
        break;
    }
    textScreen.cells[textScreen.row * Columns + textScreen.column] =
        Cell{character, textScreen.attribute};
    // Wraps as soon as the last column is filled, not at the next character. Eighty characters
    // from column 1 already move to the next row, so writeLine then leaves an empty row, and
    // filling the bottom right cell scrolls.
    if (++textScreen.column == Columns) newLine();
}

// Blocks until a key is in the buffer (the backend supplies one or ends the run).
void waitForKeyStroke() {
    platform::pump();
    // A wait may end without a key, so the buffer is tested again each time, and a user break is
    // checked between waits.
    while (!platform::isKeyWaiting()) {
        platform::backend.waitForInput(platform::WaitPoint::keyRead);
        dos::checkUserBreak();
    }
}

} // namespace

void clearScreen() {
    textScreen.cells.fill(Cell{' ', textScreen.attribute});
    textScreen.column = 0;
    textScreen.row = 0;
    ++textScreen.serial;
}

void setTextAttribute(uint8_t attribute) {
    textScreen.attribute = attribute;
}

uint8_t textAttribute() {
    return textScreen.attribute;
}

// A position off the screen is ignored and the cursor stays where it was, so the cell index in
// putCharacter cannot leave the buffer.
void gotoXY(int column, int row) {
    if (column < 1 || column > Columns || row < 1 || row > Rows) return;
    textScreen.column = column - 1;
    textScreen.row = row - 1;
    ++textScreen.serial;
}

int cursorColumn() {
    return textScreen.column + 1;
}

int cursorRow() {
    return textScreen.row + 1;
}

void write(std::string_view text) {
    for (const char c : text) putCharacter(static_cast<uint8_t>(c));
    ++textScreen.serial;
    platform::pump();
}

void writeLine(std::string_view text) {
    for (const char c : text) putCharacter(static_cast<uint8_t>(c));
    newLine();
    ++textScreen.serial;
    platform::pump();
}

std::string readLine(std::size_t maxLength) {
    std::string line;
    for (;;) {
        const uint8_t key = readKey();
        if (key == 0) {
            // Does not block: the 0 just returned has left its scan code pending.
            readKey(); // an extended key has no place in a typed line
            continue;
        }
        if (key == '\r') break;
        if (key == '\b') {
            // With nothing typed, Backspace must not erase what stood before the input, such as a
            // prompt.
            if (line.empty()) continue;
            line.pop_back();
            write("\b \b");
            continue;
        }
        // Control characters and keys beyond maxLength are read but neither stored nor echoed.
        // Enter and Backspace are tested earlier, so they still work on a full line.
        if (key < ' ' || line.size() >= maxLength) continue;
        line.push_back(static_cast<char>(key));
        write(std::string_view(reinterpret_cast<const char*>(&key), 1));
    }
    writeLine();
    return line;
}

bool keyPressed() {
    platform::pump();
    return platform::isKeyWaiting();
}

void waitForKey() {
    waitForKeyStroke();
}

// Hands out an extended key in two calls: a stroke {0, 72} returns 0 and sets pendingScan, and the
// next call returns 72 without waiting or touching the queue.
uint8_t readKey() {
    if (platform::input.hasPendingScan) {
        platform::input.hasPendingScan = false;
        return platform::input.pendingScan;
    }
    waitForKeyStroke();
    // The wait also ends for a pending scan code, when the queue may be empty and front() would be
    // undefined. The repeated call takes the first branch, so it goes only one level deep.
    if (platform::input.hasPendingScan) return readKey();
    const platform::KeyStroke key = platform::input.keys.front();
    platform::input.keys.pop_front();
    if (key.ascii == 0) {
        platform::input.hasPendingScan = true;
        platform::input.pendingScan = key.scan;
    }
    return key.ascii;
}

// Pumps even for zero or negative times, so a program that only calls delay still has its events
// handled.
void delay(int milliseconds) {
    platform::pump();
    if (milliseconds > 0 && platform::backend.delay != nullptr)
        platform::backend.delay(milliseconds);
}

Cell cellAt(int column, int row) {
    if (column < 1 || column > Columns || row < 1 || row > Rows) return Cell{};
    return textScreen.cells[(row - 1) * Columns + (column - 1)];
}

// A valid row gives all 80 bytes, trailing blanks included; a row outside 1 to 25 gives an empty
// string.
std::string screenLine(int row) {
    std::string line;
    if (row < 1 || row > Rows) return line;
    for (int column = 0; column < Columns; ++column)
        line.push_back(static_cast<char>(textScreen.cells[(row - 1) * Columns + column].character));
    return line;
}

} // namespace console
