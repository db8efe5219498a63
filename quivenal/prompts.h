// Typed number entry: a table-driven scanner that reads several numbers from one line, takes
// defaults for empty entries and marks bad entries with a caret.
#pragma once

#include <cstdint>
#include <string>

namespace quivenal {

struct EntryState {
    std::string entryLine;   // the typed line and its terminator (code 0)
    int entryPosition = 1;   // 1-based
    std::string errorMarker; // spaces and carets
    bool needNewLine = true;
};
extern EntryState entryState;
void resetEntryState();

double readReal(double defaultValue);
int16_t readInteger(int16_t defaultValue);
bool finishEntry(int indent);

} // namespace quivenal
