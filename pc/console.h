// The text console the programs write to and read keys from: 80 x 25 cells with a cursor and
// an attribute, line input with echo, and the keyboard buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/types.h"

namespace console {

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
