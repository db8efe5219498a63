// The abnormal-end handler both programs install: back to text mode and, when the exit code
// says something went wrong, the code and its meaning from the message table.
#pragma once

#include <string>

namespace common {

enum class ProgramName { quivenal, regrid };

// Installs the handler at the head of the exit chain, keeping the handler it replaces.
void installAbnormalEnd(ProgramName program);
// Puts back the handler that was there before (a normal end does this first).
void restorePreviousExitHandler();
// The handler itself; the exit chain calls it with dos::exitCode set. The clock's report
// is left on the text screen; the converter's goes to standard error, followed by the cause
// line when one was given.
void abnormalEnd();

// The line that names the file which failed and why, said after the converter's report.
void setAbnormalEndCause(std::string line);

// "Error 200, Division by zero", or "Error 1 ????" for a code not in the table.
std::string errorText(int code);

} // namespace common
