/*
 * Redraws the parts of a window that differ from what was last put there. A ShownScreen carries
 * the state between calls: copies of the page planes, text cells, cursor and palette, the screen
 * as colour indexes, and the scale map. hasScreenChanged compares it with the live card and text
 * screen, and presentScreen brings it up to date. Changes pass through three stages: screen
 * rectangles are found and the copies refreshed, those rectangles are rendered into indexes, then
 * the window rectangles they reach are scaled into the window's pixels. Finding must come first,
 * since rendering reads the copies and not the card.
 */
#include "platform/presenter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

// Changes are gathered in bands of this many screen rows: a rectangle per run of changed
// 64-pixel words in a band keeps the list short and the rectangles close to the change.
constexpr int BandRows = 16;
constexpr int WordBytes = 8;
// With 80 bytes a row this is 10 words, so a row's changed words fit in a 32-bit mask with room
// for the shifts below.
constexpr int RowWords = adapter::RowBytes / WordBytes;
static_assert(adapter::RowBytes % WordBytes == 0);
static_assert(adapter::PageRows == ScreenHeight);

// Points into the card's live memory at the page now on view, so the address must be fetched again
// after a page flip.
const uint8_t* shownPagePlane(int plane) {
    return adapter::card.planes[plane].data() + adapter::card.shownPageOffset;
}

// Copying the bytes avoids an unaligned or wrongly typed read. Byte order does not matter because
// words are just tested for a difference.
uint64_t wordAt(const uint8_t* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Bit w set: word w of the row differs between the shown page and the last present.
uint32_t changedWordsOfRow(const ShownScreen& shown, int y) {
    uint32_t changed = 0;
    for (int word = 0; word < RowWords; ++word) {
        const int offset = y * adapter::RowBytes + word * WordBytes;
        // Differences of all planes are merged, as a change in one plane is enough to change a
        // pixel's colour index.
        uint64_t difference = 0;
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            difference |= wordAt(shownPagePlane(plane) + offset) ^
                          wordAt(shown.planes[plane].data() + offset);
        if (difference != 0) changed |= 1u << word;
    }
    return changed;
}

bool isByteChanged(const ShownScreen& shown, int y, int byte) {
    const int offset = y * adapter::RowBytes + byte;
    for (int plane = 0; plane < adapter::PlaneCount; ++plane)
        if (shownPagePlane(plane)[offset] != shown.planes[plane][offset]) return true;
    return false;
}

// The changed bytes of the shown page in rows [firstRow, endRow), as rectangles; each changed
// row is then kept as shown.
void findBandChanges(ShownScreen& shown, int firstRow, int endRow) {
    // Indexed by y - firstRow, so a band may not exceed BandRows rows. The last band of the
    // 350-row screen is shorter, rows 336 to 349.
    std::array<uint32_t, BandRows> rowWords{};
    uint32_t bandWords = 0;
    for (int y = firstRow; y < endRow; ++y) {
        rowWords[y - firstRow] = changedWordsOfRow(shown, y);
        bandWords |= rowWords[y - firstRow];
    }
    // Each pass takes the lowest run of adjacent changed words. With bandWords 10110 in binary,
    // firstWord is 1 and endWord 3, so run is 00110 and 10000 is left for the next pass.
    while (bandWords != 0) {
        const int firstWord = std::countr_zero(bandWords);
        const int endWord = firstWord + std::countr_one(bandWords >> firstWord);
        const uint32_t run = ((1u << endWord) - 1) & ~((1u << firstWord) - 1);
        bandWords &= ~run;
        // The bounds start inside out, so the first changed row sets them. Some row has a bit in
        // this run, so they do not stay that way.
        int top = endRow, bottom = firstRow, firstByte = adapter::RowBytes, endByte = 0;
        for (int y = firstRow; y < endRow; ++y) {
            const uint32_t words = rowWords[y - firstRow] & run;
            if (words == 0) continue;
            top = std::min(top, y);
            bottom = y + 1;
            // The word edges are narrowed to bytes. If byte 10 alone differs, first goes from 8 to
            // 10 and end from 16 to 11, giving x 80 and width 8. Both scans stop because the words
            // at the ends are known to hold a changed byte.
            int first = std::countr_zero(words) * WordBytes;
            while (!isByteChanged(shown, y, first)) ++first;
            int end = (32 - std::countl_zero(words)) * WordBytes;
            while (!isByteChanged(shown, y, end - 1)) --end;
            firstByte = std::min(firstByte, first);
            endByte = std::max(endByte, end);
        }
        shown.changedScreen.push_back(
            {firstByte * 8, top, (endByte - firstByte) * 8, bottom - top});
    }
    // The copies are refreshed after the last run is measured. Done earlier, the byte scans of a
    // later run would find no difference to stop at.
    for (int y = firstRow; y < endRow; ++y) {
        if (rowWords[y - firstRow] == 0) continue;
        const int offset = y * adapter::RowBytes;
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            std::memcpy(shown.planes[plane].data() + offset, shownPagePlane(plane) + offset,
                        adapter::RowBytes);
    }
}

// The pointers lead into shown's own copies, so they hold no longer than shown does.
PagePlanes shownPlanes(const ShownScreen& shown) {
    return {shown.planes[0].data(), shown.planes[1].data(), shown.planes[2].data(),
            shown.planes[3].data()};
}

// The cursor of the text screen: two lines near the bottom of its cell, in the cell's colour.
void drawTextCursor(ShownScreen& shown) {
    const console::Cell cell = shown.cells[shown.cursorRow * console::Columns + shown.cursorColumn];
    const int x = shown.cursorColumn * 8;
    const int y = shown.cursorRow * CellHeight;
    for (int line = y + CellHeight - 3; line < y + CellHeight - 1; ++line)
        std::fill_n(&shown.indexes[static_cast<std::size_t>(line) * ScreenWidth + x], 8,
                    static_cast<uint8_t>(cell.attribute & 0x0F));
}

PixelRect cellRect(int row, int firstColumn, int endColumn) {
    return {firstColumn * 8, row * CellHeight, (endColumn - firstColumn) * 8, CellHeight};
}

// The changed cells of each text row as one rectangle, the cursor's old and new cells among
// them; then the text screen is kept as shown.
void findTextChanges(ShownScreen& shown) {
    const bool isCursorMoved =
        shown.cursorColumn != textScreen.column || shown.cursorRow != textScreen.row;
    for (int row = 0; row < console::Rows; ++row) {
        // An empty span, which the first changed cell opens. Changes in columns 3 and 70 give one
        // rectangle at x 24, 544 pixels wide, with the unchanged cells between them included.
        int first = console::Columns, end = 0;
        for (int column = 0; column < console::Columns; ++column) {
            const int at = row * console::Columns + column;
            const console::Cell a = shown.cells[at], b = textScreen.cells[at];
            const bool isCursorCell =
                isCursorMoved && ((row == shown.cursorRow && column == shown.cursorColumn) ||
                                  (row == textScreen.row && column == textScreen.column));
            if (a.character != b.character || a.attribute != b.attribute || isCursorCell) {
                first = std::min(first, column);
                end = column + 1;
            }
        }
        if (end > first) shown.changedScreen.push_back(cellRect(row, first, end));
    }
    // Replaced after the loop, which needs the old cells and the old cursor place for its
    // comparisons.
    shown.cells = textScreen.cells;
    shown.cursorColumn = textScreen.column;
    shown.cursorRow = textScreen.row;
}

// The divisions are exact: rectangles start and end on whole bytes across, and in text mode on
// whole cell rows down.
void renderShownRect(ShownScreen& shown, const PixelRect& rect) {
    if (shown.isGraphics) {
        renderGraphicsIndexes(shown.indexes, shownPlanes(shown), rect.y, rect.y + rect.height,
                              rect.x / 8, (rect.x + rect.width) / 8);
        return;
    }
    const int firstRow = rect.y / CellHeight;
    const int endRow = (rect.y + rect.height) / CellHeight;
    renderTextIndexes(shown.indexes, shown.cells.data(), firstRow, endRow, rect.x / 8,
                      (rect.x + rect.width) / 8);
    // Rendering the cells wipes the cursor, so it is drawn again when its cell lies in the
    // rectangle. Elsewhere its earlier pixels are still in place.
    const bool hasCursor = shown.cursorRow >= firstRow && shown.cursorRow < endRow &&
                           shown.cursorColumn * 8 >= rect.x &&
                           shown.cursorColumn * 8 < rect.x + rect.width;
    if (hasCursor) drawTextCursor(shown);
}

// Takes in the whole screen on view.
void keepWholeScreen(ShownScreen& shown) {
    if (shown.isGraphics) {
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            std::memcpy(shown.planes[plane].data(), shownPagePlane(plane), PageBytes);
    } else {
        shown.cells = textScreen.cells;
        shown.cursorColumn = textScreen.column;
        shown.cursorRow = textScreen.row;
    }
    shown.changedScreen.assign(1, PixelRect{0, 0, ScreenWidth, ScreenHeight});
}

// Compares the buffer's address and layout, not its contents. Another buffer does not hold the
// last picture, so partial updates would leave stale pixels in it.
bool isSameWindow(const WindowPixels& a, const WindowPixels& b) {
    return a.pixels == b.pixels && a.width == b.width && a.height == b.height &&
           a.strideBytes == b.strideBytes;
}

} // namespace

// The cheap tests come first, and equal serials end the check before palette or planes are looked
// at. In text mode a moved serial counts as a change without comparing cells.
bool hasScreenChanged(ShownScreen& shown) {
    const bool isGraphics = adapter::isGraphicsMode();
    if (!shown.isShown || isGraphics != shown.isGraphics) return true;
    if (adapter::card.frameSerial == shown.frameSerial &&
        (isGraphics || textScreen.serial == shown.textSerial))
        return false;
    if (!isGraphics || adapter::card.paletteRegisters != shown.palette) return true;
    for (int plane = 0; plane < adapter::PlaneCount; ++plane)
        if (std::memcmp(shownPagePlane(plane), shown.planes[plane].data(), PageBytes) != 0)
            return true;
    // Keeping the new serial lets the next call return at the serial test instead of comparing the
    // planes again.
    shown.frameSerial = adapter::card.frameSerial; // only the hidden page changed
    return false;
}

// The returned list belongs to shown and is overwritten by the next call.
const std::vector<PixelRect>& presentScreen(ShownScreen& shown, const WindowPixels& window,
                                            bool isWhole) {
    const bool isGraphics = adapter::isGraphicsMode();
    const bool isResized = window.width != shown.map.width || window.height != shown.map.height;
    if (isResized)
        buildScaleMap(shown.map, window.width, window.height,
                      pictureArea(window.width, window.height, FitMode::letterbox));
    // Decided before the fields below are overwritten, as it compares against the last present. A
    // new palette forces a whole redraw because it recolours pixels whose indexes did not change.
    isWhole = isWhole || !shown.isShown || isGraphics != shown.isGraphics ||
              adapter::card.paletteRegisters != shown.palette ||
              !isSameWindow(window, shown.window);
    shown.isShown = true;
    shown.isGraphics = isGraphics;
    shown.frameSerial = adapter::card.frameSerial;
    shown.textSerial = textScreen.serial;
    shown.palette = adapter::card.paletteRegisters;
    shown.window = window;
    shown.changedScreen.clear();
    if (isWhole)
        keepWholeScreen(shown);
    else if (isGraphics)
        for (int y = 0; y < ScreenHeight; y += BandRows)
            findBandChanges(shown, y, std::min(y + BandRows, ScreenHeight));
    else
        findTextChanges(shown);

    const ScreenColours colours = screenColours();
    shown.changedWindow.clear();
    // All indexes are rendered before any scaling starts, so no window rectangle is scaled from
    // indexes that a later rectangle has yet to update.
    for (const PixelRect& rect : shown.changedScreen) renderShownRect(shown, rect);
    if (isWhole) {
        // The full window, not just the picture's reach, so the bars are painted too. A 1000 x 600
        // window has an 800 x 600 picture with 100 pixels of black on each side.
        shown.changedWindow.push_back({0, 0, window.width, window.height});
    } else {
        for (const PixelRect& rect : shown.changedScreen) {
            const PixelRect reached = reachOf(shown.map, rect);
            if (!reached.isEmpty()) shown.changedWindow.push_back(reached);
        }
    }
    for (const PixelRect& rect : shown.changedWindow)
        scaleIndexedRect(shown.indexes, colours, shown.map, rect, window.pixels,
                         window.strideBytes);
    return shown.changedWindow;
}

} // namespace platform
