#include "quivenal/fields.h"

#include <optional>

#include "base/numbers.h"

namespace quivenal {

namespace {

constexpr bool isSeparator(char c) {
    return c == ' ' || c == '/' || c == ':';
}

} // namespace

SplitResult splitFields(const ega::GlyphText& line) {
    SplitResult split;
    split.fieldSeparator.fill(' ');
    int i = 1;
    bool betweenFields = true;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char32_t unit = line[at];
        const char c = static_cast<char>(ega::codeOf(unit));
        if (ega::letterOf(unit) == 0 && isSeparator(c)) {
            if (!betweenFields && i < FieldCount) ++i;
            betweenFields = true;
            continue;
        }
        // The separator that precedes a field is the one before its first character; later
        // words run into field 20 and leave its separator alone.
        if (betweenFields && split.fields[i].empty() && at > 0)
            split.fieldSeparator[i] = static_cast<char>(ega::codeOf(line[at - 1]));
        betweenFields = false;
        if (split.fields[i].size() < FieldLength) {
            split.fields[i] += c;
            split.glyphFields[i] += unit;
        }
    }
    return split;
}

SplitResult splitFields(std::string_view line) {
    return splitFields(ega::glyphTextOf(line));
}

bool fieldToReal(std::string_view field, double& value) {
    // A field never begins with a blank, so a blank in front is no number here.
    if (!field.empty() && field.front() == ' ') return false;
    const std::optional<double> number = textToReal(field);
    if (number) value = *number;
    return number.has_value();
}

double fieldRealOrZero(std::string_view field) {
    double value = 0;
    return fieldToReal(field, value) ? value : 0;
}

int32_t fieldIntegerOrZero(std::string_view field) {
    return textToInteger(field).value_or(0);
}

} // namespace quivenal
