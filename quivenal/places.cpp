#include "quivenal/places.h"

namespace {

SplitResult blankSplit() {
    SplitResult blank;
    blank.fieldSeparator.fill(' ');
    return blank;
}

constexpr bool isSeparator(char c) {
    return c == ' ' || c == '/' || c == ':';
}

} // namespace

SplitResult split = blankSplit();
Places placeData;

void resetPlaces() {
    split = blankSplit();
    placeData = Places{};
}

void splitFields(std::string_view line) {
    for (auto& field : split.fields) field.clear();
    split.fieldSeparator.fill(' ');
    int i = 1;
    bool betweenFields = true;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (isSeparator(c)) {
            if (!betweenFields && i < FieldCount) ++i;
            betweenFields = true;
            continue;
        }
        // The separator that precedes a field is the one before its first character; later
        // words run into field 20 and leave its separator alone.
        if (betweenFields && split.fields[i].empty() && at > 0)
            split.fieldSeparator[i] = line[at - 1];
        betweenFields = false;
        if (split.fields[i].size() < FieldLength) split.fields[i] += c;
    }
}
