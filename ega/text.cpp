// Font slots and text. The ROM sets are fetched once, at the first character drawn; a slot
// still empty then is read from its font file, one glyph table of 256 glyphs, and kept.
#include "ega/text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "ega/companion.h"
#include "ega/ega.h"
#include "pc/pc.h"

namespace ega {

namespace {

constexpr int GlyphCount = 256;
constexpr int MaxFontHeight = 14;
static_assert(FontHeights[0] <= MaxFontHeight && FontHeights[1] <= MaxFontHeight &&
              FontHeights[2] <= MaxFontHeight && FontHeights[3] <= MaxFontHeight);
constexpr int RomSlot14 = 0;
constexpr int RomSlot8 = 2;
constexpr std::size_t MaxTextLength = 255;

struct FontSlots {
    std::array<const uint8_t*, FontSlotCount> table{};
    std::array<std::unique_ptr<uint8_t[]>, FontSlotCount> loaded{}; // tables read from files
    bool romSetsFetched = false;
};

FontSlots fonts;

// Reads the slot's file: exactly 2 * h records of 128 bytes, 256 * h bytes; anything after
// them is not read. Every failure is a run-time error with its code.
void loadFontFile(int slot) {
    const int height = FontHeights[slot];
    dos::File file;
    dos::openOrFail(file, FontFileNames[slot], dos::FileMode::readRecords);
    std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[GlyphCount * height]);
    try {
        if (!table) throw dos::RunError(dos::HeapOverflow, "Heap overflow error");
        dos::readRecords(file, table.get(), 2 * height);
        dos::closeFile(file);
    } catch (...) {
        dos::abandonFile(file);
        throw;
    }
    fonts.table[slot] = table.get();
    fonts.loaded[slot] = std::move(table);
}

const uint8_t* fetchFont(int slot) {
    if (!fonts.romSetsFetched) {
        fonts.table.fill(nullptr);
        fonts.table[RomSlot14] = bios::romCharacterSet(FontHeights[RomSlot14]);
        fonts.table[RomSlot8] = bios::romCharacterSet(FontHeights[RomSlot8]);
        fonts.romSetsFetched = true;
    }
    if (fonts.table[slot] == nullptr) loadFontFile(slot);
    return fonts.table[slot];
}

// The two bytes a cell row covers, and which of them lie on the screen: a cell that reaches
// past the left or right edge is cut there.
struct CellBytes {
    int column;        // the left byte's column
    bool isLeftShown;  // the left byte is on the screen
    bool isRightShown; // the right byte, column + 1, is
};

CellBytes cellBytes(int column) {
    const int rowBytes = (egaState.maxX + 1) / 8;
    return {column, column >= 0 && column < rowBytes, column + 1 >= 0 && column + 1 < rowBytes};
}

// The rows of a character's cell that lie on the page, each glyph row shifted into place
// across its two bytes: the foreground its set bits, the background the others. Returns how
// many there are.
int cellRows(int16_t x, int16_t y, const uint8_t* glyph, int height, adapter::CellRow* rows) {
    const int shift = x & 7;
    const auto cellMask = static_cast<uint16_t>(0xFF00 >> shift);
    const int column = x >> 3;
    int rowCount = 0;
    for (int r = 0; r < height; ++r) {
        const int row = y + r;
        if (row < 0 || row > egaState.maxY) continue;
        const auto bits = static_cast<uint16_t>(glyph[r] << (8 - shift));
        rows[rowCount++] = {
            static_cast<uint16_t>(egaState.drawAddress + egaState.rowOffset[row] + column),
            static_cast<uint16_t>(bits & cellMask), static_cast<uint16_t>(~bits & cellMask)};
    }
    return rowCount;
}

int backgroundOrNone() {
    return egaState.backgroundColour <= 15 ? egaState.backgroundColour : adapter::NoBackground;
}

} // namespace

const uint8_t* fontTable(int slot) {
    return fetchFont(slot & (FontSlotCount - 1));
}

void resetFonts() {
    fonts = FontSlots{};
    resetCompanionTables();
}

namespace {

// A glyph of `height` rows drawn with its top left corner at (x, y); x moves on by 8.
void drawGlyph(int16_t& x, int16_t y, const uint8_t* glyph, int height) {
    // The byte column is rounded down, so that a cell left of the screen is cut at its edge
    // like one on the right.
    const CellBytes cell = cellBytes(x >> 3);
    setDrawingState(-1, -1);
    std::array<adapter::CellRow, MaxFontHeight> rows{};
    const int rowCount = cellRows(x, y, glyph, height, rows.data());
    adapter::drawCellRows(rows.data(), rowCount, cell.isLeftShown, cell.isRightShown,
                          backgroundOrNone());
    x = static_cast<int16_t>(x + 8);
}

[[gnu::always_inline]] inline void setTextRegisters() {
    setSequencer(adapter::MapMaskIndex, egaState.planeMask);
    setGraphics(adapter::SetResetIndex, egaState.colour);
    setGraphics(adapter::EnableSetResetIndex, 0x0F);
}

// `count` cells from (x, y), the glyph of cell k given by glyphOf(k). A text whose cells are
// all on the screen is drawn a line of cells at a time, which leaves the page and the
// registers as drawing its cells one by one does. Built into each kind of text, as a text
// costs little more than its cells.
template <class GlyphOf>
[[gnu::always_inline]] inline void drawCells(int16_t x, int16_t y, int count, GlyphOf glyphOf) {
    if (count == 0) return;
    const int slot = egaState.fontSlot & (FontSlotCount - 1);
    const int height = FontHeights[slot];
    const bool isAllShown =
        cellBytes(x >> 3).isLeftShown && cellBytes((x >> 3) + count - 1).isRightShown;
    if (!isAllShown) {
        for (int k = 0; k < count; ++k) drawGlyph(x, y, glyphOf(k), height);
        return;
    }
    setDrawingState(-1, -1);
    // The rows on the page, and each character's glyph from the first of them.
    std::array<uint16_t, MaxFontHeight> rowOffsets;
    int rowCount = 0, firstRow = -1;
    for (int r = 0; r < height; ++r) {
        const int row = y + r;
        if (row < 0 || row > egaState.maxY) continue;
        if (firstRow < 0) firstRow = r;
        rowOffsets[rowCount++] =
            static_cast<uint16_t>(egaState.drawAddress + egaState.rowOffset[row] + (x >> 3));
    }
    if (rowCount == 0) firstRow = 0;
    std::array<const uint8_t*, MaxTextLength> glyphs;
    for (int k = 0; k < count; ++k) glyphs[k] = glyphOf(k) + firstRow;
    adapter::drawGlyphLine(rowOffsets.data(), rowCount, glyphs.data(), count, x & 7,
                           backgroundOrNone());
}

} // namespace

void drawChar(int16_t& x, int16_t y, uint8_t code) {
    const int slot = egaState.fontSlot & (FontSlotCount - 1);
    const int height = FontHeights[slot];
    drawGlyph(x, y, fetchFont(slot) + code * height, height);
}

void drawText(int16_t x, int16_t y, std::string_view text) {
    setTextRegisters();
    text = text.substr(0, MaxTextLength);
    if (text.empty()) return;
    const int slot = egaState.fontSlot & (FontSlotCount - 1);
    const int height = FontHeights[slot];
    const uint8_t* font = fetchFont(slot);
    drawCells(x, y, static_cast<int>(text.size()),
              [&](int k) { return font + static_cast<uint8_t>(text[k]) * height; });
}

GlyphText glyphTextOf(std::string_view codes) {
    GlyphText text(codes.size(), 0);
    for (std::size_t k = 0; k < codes.size(); ++k)
        text[k] = glyphUnit(static_cast<uint8_t>(codes[k]));
    return text;
}

std::string codesOf(const GlyphText& text) {
    std::string codes(text.size(), '\0');
    for (std::size_t k = 0; k < text.size(); ++k) codes[k] = static_cast<char>(codeOf(text[k]));
    return codes;
}

void drawGlyphText(int16_t x, int16_t y, const GlyphText& text) {
    setTextRegisters();
    const int count = static_cast<int>(std::min(text.size(), MaxTextLength));
    if (count == 0) return;
    const int slot = egaState.fontSlot & (FontSlotCount - 1);
    const int height = FontHeights[slot];
    const uint8_t* font = fetchFont(slot);
    const CompanionTable& companion = companionTable(slot);
    drawCells(x, y, count, [&](int k) {
        const char32_t unit = text[k];
        if (letterOf(unit) != 0)
            if (const uint8_t* glyph = glyphOf(companion, letterOf(unit), height)) return glyph;
        return font + codeOf(unit) * height;
    });
}

} // namespace ega
