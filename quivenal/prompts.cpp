/*
 * Scans typed numbers off one shared line, one number per call, so several values can be typed
 * together. readReal fetches a line only when needNewLine is set, walks the state table from
 * entryPosition and leaves the position where the next entry begins. A bad entry adds a caret to
 * errorMarker and does not end the line, so finishEntry belongs after the last read of a prompt:
 * it prints the carets and makes the next read fetch a fresh line.
 */
#include "quivenal/prompts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pc/pc.h"

namespace quivenal {

EntryState entryState;

void resetEntryState() {
    entryState = EntryState{};
}

namespace {

constexpr std::size_t EntryLineLength = 255;
constexpr std::size_t ErrorMarkerLength = 255;
constexpr char Terminator = '\0';

// An exponent past this makes the entry bad: no double gets near it, and the accumulation
// stays small however many digits are typed.
constexpr int MaxExponent = 9999;

// The values less one are the column numbers of the transition table, so a change in this order
// needs the same change in every row.
enum CharClass { Digit = 1, Plus, Minus, Point, Exponent, Space, EntryEnd, Other };

enum Action {
    NoAction = 0,
    NegateSign = 1,
    AddDigit = 2,
    AddFractionDigit = 3,
    NegateExponent = 4,
    AddExponentDigit = 5,
    ImpliedMantissa = 6,
    UseDefault = 7,
    BadEntry = 99,
};

constexpr int EndState = 99;

struct Cell {
    int next;
    Action action;
};

// transition[state - 1][class - 1]; states 1 start, 2 integer part, 3 fraction, 4 after e,
// 5 exponent, 6 after sign, 7 after leading point, 8 after exponent sign.
constexpr Cell E = {EndState, BadEntry};
// "-2.5" goes through states 1, 6, 2, 3, 3 and ends with NoAction, which means a good number.
// Every cell in the EntryEnd column leads to EndState, so no scan runs past the terminator.
constexpr Cell transition[8][8] = {
    {{2, AddDigit},
     {6, NoAction},
     {6, NegateSign},
     {7, NoAction},
     {4, ImpliedMantissa},
     {1, NoAction},
     {EndState, UseDefault},
     E},
    {{2, AddDigit},
     E,
     E,
     {3, NoAction},
     {4, NoAction},
     {EndState, NoAction},
     {EndState, NoAction},
     E},
    {{3, AddFractionDigit}, E, E, E, {4, NoAction}, {EndState, NoAction}, {EndState, NoAction}, E},
    {{5, AddExponentDigit}, {8, NoAction}, {8, NegateExponent}, E, E, E, E, E},
    {{5, AddExponentDigit}, E, E, E, E, {EndState, NoAction}, {EndState, NoAction}, E},
    {{2, AddDigit}, E, E, {7, NoAction}, {4, ImpliedMantissa}, E, E, E},
    {{3, AddFractionDigit}, E, E, E, {4, ImpliedMantissa}, E, E, E},
    {{5, AddExponentDigit}, E, E, E, E, E, E, E},
};

bool isEntrySeparator(char c) {
    return c == ',' || c == '/' || c == ':' || c == ';' || c == '\\';
}

CharClass classOf(char c) {
    if (c >= '0' && c <= '9') return Digit;
    switch (c) {
    case '+':
        return Plus;
    case '-':
        return Minus;
    case '.':
        return Point;
    case 'e':
    case 'E':
        return Exponent;
    case ' ':
        return Space;
    case Terminator:
        return EntryEnd;
    default:
        return isEntrySeparator(c) ? EntryEnd : Other;
    }
}

char entryChar(int position) {
    return entryState.entryLine[static_cast<std::size_t>(position - 1)];
}

void readEntryLine() {
    entryState.entryLine = console::readLine(EntryLineLength);
    if (entryState.entryLine.size() > EntryLineLength) entryState.entryLine.resize(EntryLineLength);
    // Added after the cut, so a line of full length still ends in the character that stops the
    // scan.
    entryState.entryLine.push_back(Terminator);
    entryState.entryPosition = 1;
    entryState.errorMarker.clear();
    entryState.needNewLine = false;
}

// A caret in column entryPosition - 1 of the marker line.
void markBadEntry() {
    std::string& marker = entryState.errorMarker;
    const auto width = static_cast<std::size_t>(std::max(entryState.entryPosition - 2, 0));
    // Pads but never shortens: carets of earlier bad entries on the line stay, and where the
    // marker is already long enough the new caret goes straight after it.
    if (marker.size() < width) marker.append(width - marker.size(), ' ');
    if (marker.size() < ErrorMarkerLength) marker.push_back('^');
}

// 10 to the power n by repeated squaring.
long double powerOfTen(int n) {
    long double result = 1;
    long double square = 10;
    for (; n > 0; n >>= 1) {
        if (n & 1) result *= square;
        square *= square;
    }
    return result;
}

} // namespace

double readReal(double defaultValue) {
    if (entryState.needNewLine) readEntryLine();

    long double mantissa = 0;
    long double scale = 1;
    int exponent = 0;
    int sign = 1;
    int exponentSign = 1;
    bool isExponentAbsurd = false;

    int state = 1;
    Action action = NoAction;
    do {
        const char c = entryChar(entryState.entryPosition);
        const Cell cell = transition[state - 1][classOf(c) - 1];
        action = cell.action;
        const int digit = c - '0';
        switch (action) {
        case NegateSign:
            sign = -1;
            break;
        case AddDigit:
            mantissa = mantissa * 10 + digit;
            break;
        // The point is kept as a divisor: "1.25" gives mantissa 125 and scale 100, divided once at
        // the end.
        case AddFractionDigit:
            mantissa = mantissa * 10 + digit;
            scale *= 10;
            break;
        case NegateExponent:
            exponentSign = -1;
            break;
        case AddExponentDigit:
            exponent = exponent * 10 + digit;
            // Clamping keeps the next multiplication by ten within int, while the flag still makes
            // the entry bad, even for a zero mantissa or a negative exponent.
            if (exponent > MaxExponent) {
                isExponentAbsurd = true;
                exponent = MaxExponent;
            }
            break;
        // An exponent without digits before it counts from 1: "e3" is 1000 and "-e3" is -1000.
        case ImpliedMantissa:
            mantissa = 1;
            break;
        default:
            break;
        }
        state = cell.next;
        ++entryState.entryPosition;
    } while (state != EndState);

    // Back to the character that ended the number, past blanks and one separator; the
    // terminator stays, so every later read of this line gets its default.
    --entryState.entryPosition;
    while (entryChar(entryState.entryPosition) == ' ') ++entryState.entryPosition;
    if (isEntrySeparator(entryChar(entryState.entryPosition))) ++entryState.entryPosition;

    // The last action tells how the scan ended: an empty entry, a complete number, or otherwise a
    // bad one.
    if (action == UseDefault) return defaultValue;
    if (action == NoAction) {
        long double value = sign * mantissa / scale;
        // Zero is not scaled, because a large power can overflow to infinity and zero times
        // infinity is not a number; "0e9999" therefore reads as 0.
        if (value != 0 && exponent != 0) {
            const long double power = powerOfTen(exponent);
            value = exponentSign < 0 ? value / power : value * power;
        }
        const double result = static_cast<double>(value);
        if (!isExponentAbsurd && std::isfinite(result)) return result;
    }
    markBadEntry();
    return 0;
}

int16_t readInteger(int16_t defaultValue) {
    const double x = readReal(defaultValue);
    // The bounds lie less than half a unit outside the 16-bit range, so the rounded value still
    // fits: 32767.3 gives 32767. A bad entry arrives as 0, already marked, and is returned as 0;
    // only a number out of range gives the default.
    if (x > -32768.4 && x < 32767.4) return static_cast<int16_t>(std::nearbyint(x));
    markBadEntry();
    return defaultValue;
}

bool finishEntry(int indent) {
    entryState.needNewLine = true;
    if (entryState.errorMarker.empty()) return true;
    if (indent > 0) console::write(std::string(static_cast<std::size_t>(indent), ' '));
    console::writeLine(entryState.errorMarker);
    return false;
}

} // namespace quivenal
