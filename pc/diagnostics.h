// Warnings for the user: one line on standard error for each thing a program could not use,
// each distinct line said once per run however often the input is met again, and at most
// MaxWarningsPerFile a file; the rest are counted and the count said. Kept with the PC
// so that the file layer can say which file it passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t MaxWarningsPerFile = 20;

// Writes "where: message" to standard error unless that exact line was met before; where is a
// file, "file:line", or another source ("command line"). Once a file has had its
// MaxWarningsPerFile lines, its further ones are counted instead. Control characters show as
// \xNN, so no input reaches the terminal raw and a NUL cuts nothing off.
void warn(std::string_view where, std::string_view message);
// The same for a character shown as another, which is no fault of the input.
void notice(std::string_view where, std::string_view message);

// For each file with lines left out since it was last called, one line that says how many.
void sayWarningsLeftOut();

// The distinct lines said so far, in order.
const std::vector<std::string>& warningsSaid();
// How many distinct lines were met, said or left out, and how many of them were notices.
std::size_t warningCount();
std::size_t noticesSaid();

// Text as it may go to a terminal: control characters (and DEL) as \xNN.
std::string escapedControls(std::string_view text);

void resetDiagnostics();
