// Warnings for the user: one line on standard error for each thing a program could not use,
// each distinct line said once per run however often the input is met again. Kept with the
// platform so that the file layer can say which file it passed over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes "where: message" to standard error unless that exact line was said before.
void warn(std::string_view where, std::string_view message);
// The same for a character shown as another, which is no fault of the input.
void notice(std::string_view where, std::string_view message);

// The distinct lines said so far, in order, and how many of them were notices.
const std::vector<std::string>& warningsSaid();
std::size_t noticesSaid();

void resetDiagnostics();
