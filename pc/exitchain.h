// The end of a program: run-time errors carrying their DOS code, halt with a code, the chain
// of exit handlers that runs at every end, and the user break (code 255).
#pragma once

#include "pc/types.h"

namespace dos {

// Ends the program with this code: throws HaltRequest, which the runner catches.
[[noreturn]] void halt(int code);

// The head of the exit chain. At the end of a program the runner calls it with exitCode set,
// after clearing it, as long as a handler leaves another in its place. A program that ends
// normally puts back the handler it found first, so its own handler does not run.
using ExitHandler = void (*)();
extern ExitHandler exitProc;
extern int exitCode;

// Runs a program body: catches RunError (exit code = its code), HaltRequest, HostRefusal and
// the user break, runs the exit chain exactly once, writes what the text screen holds to standard
// output, closes the display and returns the exit code for main to return.
int runProgram(void (*body)());

// A line that says more about the failure ending the program (the file, what is wrong with
// it): written to standard error once the program's own message is on the terminal.
void noteFailure(std::string line);

// Set by SIGINT (and Ctrl+Break in the window); the platform's calls check it and halt(255).
void requestUserBreak();
void checkUserBreak();

// Puts the exit state back to its start values (for tests).
void resetExitChain();

} // namespace dos
