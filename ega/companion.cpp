/*
 * Keeps one glyph table per font slot in a shared store and fills each the first time it is asked
 * for. A slot's text comes from its file, or from data built into the program for slots 0 and 2,
 * and both go through the same parser, which sorts the letters so that lookups can search them.
 * Lookups by slot go through tableOf, which triggers the read. A count kept beside the tables
 * rises at each read and each reset, so that results worked out from them can be recognised as
 * stale.
 */
#include "ega/companion.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <set>

#include "base/numbers.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"

// Made by the build from the glyph files of data/ beside the built-in character sets.
extern const unsigned char builtInGlyphs8x14[];
extern const std::size_t builtInGlyphs8x14Size;
extern const unsigned char builtInGlyphs8x8[];
extern const std::size_t builtInGlyphs8x8Size;

namespace ega {

namespace {

constexpr std::size_t MaxLineLength = 256;
constexpr char32_t MaxCodePoint = 0x10FFFF;
constexpr int NameSlots[] = {0, 2};

struct CompanionTables {
    // An empty optional means not read yet; a slot without glyphs holds an empty table instead, so
    // its file is not looked for at every lookup.
    std::array<std::optional<CompanionTable>, FontSlotCount> table; // read on first use
    uint32_t readings = 0;                                          // tables read so far
};

CompanionTables companions;

std::string_view withoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

bool isBlankOrComment(std::string_view line) {
    return line.empty() || line.front() == '#';
}

// "U+" and four to six hexadecimal digits, then the end or a blank.
std::optional<char32_t> codePointLine(std::string_view line) {
    if (!line.starts_with("U+")) return std::nullopt;
    // With no blank in the line the count is still huge after the subtraction, and substr cuts it
    // to the end. "U+0141 x" finds the blank at 6 and takes 4 digits.
    const std::string_view digits = line.substr(2, line.find_first_of(" \t") - 2);
    if (digits.size() < 4 || digits.size() > 6) return std::nullopt;
    const std::optional<uint32_t> code = wholeNumberIn<uint32_t>(digits, 1, MaxCodePoint, 16);
    // Surrogates are not characters, so they are refused although they lie inside the numeric
    // range.
    if (!code || (*code >= 0xD800 && *code <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(*code);
}

// A row of 8 pixels, "#" set and "." clear, bit 7 the leftmost.
std::optional<uint8_t> pixelRow(std::string_view line) {
    // The width is exact once trailing blanks are gone: "#......#" gives 0x81, while seven pixels
    // are refused.
    if (line.size() != 8) return std::nullopt;
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
        if (line[x] == '#')
            bits |= static_cast<uint8_t>(0x80 >> x);
        else if (line[x] != '.')
            return std::nullopt;
    }
    return bits;
}

std::string codeText(char32_t code) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(code));
    return text.data();
}

// The letters in code point order, each glyph moved with its letter.
void sortByLetter(CompanionTable& table, int height) {
    // Sorts places rather than letters, so that each glyph can be found at its old place: letters
    // U+0142, U+0141 give the order 1, 0, and the second glyph is copied first.
    std::vector<std::size_t> order(table.letters.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return table.letters[a] < table.letters[b]; });
    CompanionTable sorted;
    for (const std::size_t k : order) {
        sorted.letters.push_back(table.letters[k]);
        const auto glyph = table.glyphs.begin() + static_cast<std::ptrdiff_t>(k * height);
        sorted.glyphs.insert(sorted.glyphs.end(), glyph, glyph + height);
    }
    // Runs after the sort because it stores final places, plus 1 so that 0 can mean no glyph.
    for (std::size_t k = 0; k < sorted.letters.size(); ++k)
        if (const auto place = latinPlace(sorted.letters[k]))
            sorted.latinLetters[*place] = static_cast<uint16_t>(k + 1);
    table = std::move(sorted);
}

std::optional<CompanionTable> builtInTable(int slot) {
    std::string_view text;
    if (slot == 0) text = {reinterpret_cast<const char*>(builtInGlyphs8x14), builtInGlyphs8x14Size};
    if (slot == 2) text = {reinterpret_cast<const char*>(builtInGlyphs8x8), builtInGlyphs8x8Size};
    // Slots 1 and 3 have no built-in text and end here.
    if (text.empty()) return std::nullopt;
    CompanionFault fault;
    return parseCompanionTable(text, FontHeights[slot], fault);
}

// The slot's file as text, when there is one; a file that cannot be read is named.
std::optional<std::string> companionFileText(int slot, std::string& hostPath) {
    dos::File file;
    if (dos::openForReading(file, CompanionFileNames[slot], dos::FileMode::readText) != 0)
        return std::nullopt;
    // Set before reading starts, so that the warning below and the caller's warning about a fault
    // can both name the file.
    hostPath = file.hostPath;
    std::string text, line;
    try {
        while (dos::readLine(file, line, MaxLineLength)) text += line + '\n';
        dos::closeFile(file);
    } catch (const dos::RunError&) {
        // The text gathered so far is dropped too: a partly read file is never parsed.
        dos::abandonFile(file);
        warn(hostPath, "cannot be read: its letters are shown without their marks");
        return std::nullopt;
    }
    return text;
}

// The slot's table from its file, else the built-in one; true when a file was read.
bool readCompanionTable(int slot) {
    std::string hostPath;
    const std::optional<std::string> text = companionFileText(slot, hostPath);
    CompanionFault fault;
    std::optional<CompanionTable> table;
    if (text) table = parseCompanionTable(*text, FontHeights[slot], fault);
    if (text && !table)
        warn(hostPath + ":" + std::to_string(fault.line), fault.message + ": the file is not used");
    if (!table) table = builtInTable(slot);
    // Stores an empty table when neither source gave one, which tableOf relies on when it
    // dereferences the optional.
    companions.table[slot] = table ? std::move(*table) : CompanionTable{};
    ++companions.readings;
    // True as soon as the file's text was read, even if the parser refused it and the built-in
    // table took its place.
    return text.has_value();
}

const CompanionTable& tableOf(int slot) {
    if (!companions.table[slot]) readCompanionTable(slot);
    return *companions.table[slot];
}

} // namespace

std::optional<CompanionTable> parseCompanionTable(std::string_view text, int height,
                                                  CompanionFault& fault) {
    CompanionTable table;
    bool hasHeight = false;
    int lineNumber = 0;
    const auto failAt = [&](std::string message) {
        fault = {lineNumber, std::move(message)};
        return std::nullopt;
    };
    std::set<char32_t> seen;
    char32_t letter = 0;
    // Starting at height means no glyph is open, so the first line is not taken for pixels.
    int rowsRead = height; // rows of the current glyph so far; all of them before the first
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = withoutTrailingBlanks(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++lineNumber;
        // Pixel rows must be tested before comments, since a row such as "##....##" also begins
        // with "#". For the same reason a blank or comment line inside a glyph is a fault.
        if (rowsRead < height) {
            const std::optional<uint8_t> row = pixelRow(line);
            if (!row)
                return failAt("row " + std::to_string(rowsRead + 1) + " of " + codeText(letter) +
                              " is not 8 pixels of \"#\" and \".\"");
            table.glyphs.push_back(*row);
            ++rowsRead;
            continue;
        }
        if (isBlankOrComment(line)) continue;
        if (!hasHeight) {
            // The whole line must match, so a table drawn for 8 rows is refused in a slot of 14.
            if (line != "height " + std::to_string(height))
                return failAt("the first line is not \"height " + std::to_string(height) +
                              "\", the rows of the font's cells");
            hasHeight = true;
            continue;
        }
        const std::optional<char32_t> code = codePointLine(line);
        if (!code)
            return failAt("\"" + std::string(line.substr(0, 40)) +
                          "\" is neither a letter's code point (U+ and 4 to 6 hexadecimal "
                          "digits) nor a comment");
        letter = *code;
        if (!seen.insert(letter).second) return failAt(codeText(letter) + " is listed twice");
        table.letters.push_back(letter);
        rowsRead = 0;
    }
    if (!hasHeight) return failAt("there is no line \"height " + std::to_string(height) + "\"");
    // A glyph still open when the text runs out would leave fewer bytes than glyphOf steps over.
    if (rowsRead < height)
        return failAt("the file ends after " + std::to_string(rowsRead) + " of the " +
                      std::to_string(height) + " rows of " + codeText(letter));
    sortByLetter(table, height);
    return table;
}

const CompanionTable& companionTable(int slot) {
    // The mask wraps any slot number into the table range, so 5 reads slot 1.
    return tableOf(slot & (FontSlotCount - 1));
}

// The height must be the one the table was parsed with. The pointer leads into the table's own
// storage, so it must not be kept past a new read or a reset.
const uint8_t* glyphOf(const CompanionTable& table, char32_t letter, int height) {
    std::size_t place = 0; // 1 + the letter's place in the table, 0 for none
    if (const auto latin = latinPlace(letter)) {
        place = table.latinLetters[*latin];
    } else {
        // Letters outside the Latin blocks are found by binary search, which needs the order
        // sortByLetter leaves.
        const auto found = std::lower_bound(table.letters.begin(), table.letters.end(), letter);
        if (found != table.letters.end() && *found == letter)
            place = static_cast<std::size_t>(found - table.letters.begin()) + 1;
    }
    if (place == 0) return nullptr;
    // Place 3 in a table of 14 rows starts at byte (3 - 1) x 14 = 28.
    return table.glyphs.data() + (place - 1) * height;
}

const uint8_t* companionGlyph(int slot, char32_t letter) {
    slot &= FontSlotCount - 1;
    return glyphOf(tableOf(slot), letter, FontHeights[slot]);
}

bool hasCompanionLetter(char32_t letter) {
    return std::any_of(std::begin(NameSlots), std::end(NameSlots),
                       [&](int slot) { return companionGlyph(slot, letter) != nullptr; });
}

uint32_t companionTablesRead() {
    return companions.readings;
}

// Reads every slot again, even those already loaded, and replaces their tables.
int checkCompanionTables() {
    int filesRead = 0;
    for (int slot = 0; slot < FontSlotCount; ++slot)
        if (readCompanionTable(slot)) ++filesRead;
    return filesRead;
}

void resetCompanionTables() {
    companions.table = {};
    // Counts up instead of returning to 0, so that a count remembered from before the reset no
    // longer matches.
    ++companions.readings;
}

} // namespace ega
