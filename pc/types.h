// The types and codes that the PC's and the host's modules and the programs share: the clock's
// date and time, the text screen's cells, the coprocessor kinds, the run-time error and halt
// that end a program, and every DOS error code. Includes nothing of the project, so that every
// module of the PC and the host can include it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dos {

struct DateTime {
    int year = 0, month = 0, day = 0;     // 1980.., 1..12, 1..31
    int hour = 0, minute = 0, second = 0; // one consistent moment
};

// DOS error codes the file layer reports.
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int NoMoreFiles = 18;
constexpr int DiskReadError = 100;
constexpr int DiskWriteError = 101;
constexpr int FileNotOpen = 103;
constexpr int FileNotOpenForInput = 104;
constexpr int FileNotOpenForOutput = 105;
// Run-time errors of the program itself.
constexpr int DivisionByZero = 200;
constexpr int HeapOverflow = 203;
// The user break: SIGINT, Ctrl+C, Ctrl+Break.
constexpr int UserBreakCode = 255;

// A run-time error: a file error the program did not test, division by zero, heap overflow,
// ... Thrown where the failure is found; the program's runner catches it.
struct RunError : std::runtime_error {
    RunError(int code, const std::string& what) : std::runtime_error(what), dosCode(code) {}
    int dosCode;
};

// halt(code) from anywhere: thrown, caught by the runner, ends the program with that code.
struct HaltRequest {
    int code;
};

// The host's refusal of what it was asked while the program runs (a script's picture for a
// folder that is not there), said on standard error already: the exit handlers see a normal
// end, and the process ends with this code.
struct HostRefusal {
    int code;
};

} // namespace dos

namespace bios {

// Keyboard shift flags at 0040:0017: bit 2 Ctrl held, bit 3 Alt held.
constexpr uint8_t CtrlFlag = 0x04;
constexpr uint8_t AltFlag = 0x08;

} // namespace bios

namespace console {

constexpr int Columns = 80;
constexpr int Rows = 25;

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
};

} // namespace console

namespace fpu {

enum class Coprocessor { none = 0, i8087 = 1, i80287 = 2, i80387 = 3 };

} // namespace fpu
