#include "host/presenter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr int WordBytes = 8;
constexpr int RowWords = adapter::RowBytes / WordBytes;
static_assert(adapter::RowBytes % WordBytes == 0);
static_assert(adapter::PageRows == ScreenHeight);
// The window rectangles are gathered over bands of this many window rows; columns drawn less
// than MergeGap apart in a band go into one rectangle.
constexpr int BandRows = 16;
constexpr int MergeGap = 32;
constexpr int BytesPerCompare = 10 * adapter::RowBytes;
static_assert(adapter::PageBytes % BytesPerCompare == 0);

const uint8_t* shownPagePlane(int plane) {
    return adapter::card.planes[plane].data() + adapter::card.shownPageOffset;
}

uint64_t wordAt(const uint8_t* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Bit i set: byte i in memory of a word read from memory is not zero.
uint8_t nonZeroBytes(uint64_t word) {
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7F;
    // Bit 7 of each byte that is not zero, then those eight bits gathered in the top byte.
    const uint64_t high = (((word & Low7) + Low7) | word) & ~Low7;
    auto bits = static_cast<uint8_t>(((high >> 7) * 0x0102040810204080) >> 56);
    if constexpr (std::endian::native == std::endian::big) {
        uint8_t reversed = 0;
        for (int i = 0; i < 8; ++i) reversed |= static_cast<uint8_t>(((bits >> i) & 1) << (7 - i));
        bits = reversed;
    }
    return bits;
}

void markByte(RowBytesMask& mask, int byte) {
    mask[byte / 64] |= uint64_t{1} << (byte % 64);
}

bool isEmpty(const RowBytesMask& mask) {
    return (mask[0] | mask[1]) == 0;
}

// Calls draw(first, end) for each run of marked bytes.
template <typename Draw> void forEachRun(const RowBytesMask& mask, Draw draw) {
    int runFirst = 0, runEnd = -1; // the run found last, drawn when the next does not join it
    for (int word = 0; word < 2; ++word) {
        uint64_t bits = mask[word];
        while (bits != 0) {
            const int first = std::countr_zero(bits);
            const int end = first + std::countr_one(bits >> first);
            bits = end >= 64 ? 0 : bits & (~uint64_t{0} << end);
            if (word * 64 + first != runEnd) {
                if (runEnd >= 0) draw(runFirst, runEnd);
                runFirst = word * 64 + first;
            }
            runEnd = word * 64 + end;
        }
    }
    if (runEnd >= 0) draw(runFirst, runEnd);
}

// The bytes of row y of the shown page that differ from the last present; the words that hold
// them are kept as shown.
RowBytesMask takeChangedBytesOfRow(ShownScreen& shown, int y) {
    RowBytesMask mask{};
    for (int word = 0; word < RowWords; ++word) {
        const int offset = y * adapter::RowBytes + word * WordBytes;
        std::array<uint64_t, adapter::PlaneCount> words;
        uint64_t difference = 0;
        for (int plane = 0; plane < adapter::PlaneCount; ++plane) {
            words[plane] = wordAt(shownPagePlane(plane) + offset);
            difference |= words[plane] ^ wordAt(shown.planes[plane].data() + offset);
        }
        if (difference == 0) continue;
        mask[word / 8] |= uint64_t{nonZeroBytes(difference)} << (word % 8 * WordBytes);
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            std::memcpy(shown.planes[plane].data() + offset, &words[plane], WordBytes);
    }
    return mask;
}

// Marks what changed on the graphics page, keeps it as shown and draws its indexes.
void takeGraphicsChanges(ShownScreen& shown) {
    const PagePlanes planes = {shown.planes[0].data(), shown.planes[1].data(),
                               shown.planes[2].data(), shown.planes[3].data()};
    for (int y = 0; y < ScreenHeight; ++y) {
        const RowBytesMask mask = takeChangedBytesOfRow(shown, y);
        shown.changedBytes[y] = mask;
        if (isEmpty(mask)) continue;
        forEachRun(mask, [&](int first, int end) {
            renderGraphicsIndexes(shown.indexes, planes, y, y + 1, first, end);
        });
    }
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

// Marks the text cells that changed and the cursor's old and new cells, keeps the text screen
// as shown and draws those cells' indexes.
void takeTextChanges(ShownScreen& shown) {
    const int oldColumn = shown.cursorColumn, oldRow = shown.cursorRow;
    const bool isCursorMoved = oldColumn != textScreen.column || oldRow != textScreen.row;
    shown.cursorColumn = textScreen.column;
    shown.cursorRow = textScreen.row;
    for (int row = 0; row < console::Rows; ++row) {
        RowBytesMask mask{};
        for (int column = 0; column < console::Columns; ++column) {
            const int at = row * console::Columns + column;
            const console::Cell a = shown.cells[at], b = textScreen.cells[at];
            const bool isCursorCell =
                isCursorMoved && ((row == oldRow && column == oldColumn) ||
                                  (row == textScreen.row && column == textScreen.column));
            if (a.character == b.character && a.attribute == b.attribute && !isCursorCell) continue;
            shown.cells[at] = b;
            markByte(mask, column);
            renderTextIndexes(shown.indexes, shown.cells.data(), row, row + 1, column, column + 1);
            if (row == shown.cursorRow && column == shown.cursorColumn) drawTextCursor(shown);
        }
        for (int line = 0; line < CellHeight; ++line)
            shown.changedBytes[row * CellHeight + line] = mask;
    }
}

// Takes in the whole screen on view and draws its indexes.
void takeWholeScreen(ShownScreen& shown) {
    if (shown.isGraphics) {
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            std::memcpy(shown.planes[plane].data(), shownPagePlane(plane), adapter::PageBytes);
        const PagePlanes planes = {shown.planes[0].data(), shown.planes[1].data(),
                                   shown.planes[2].data(), shown.planes[3].data()};
        renderGraphicsIndexes(shown.indexes, planes, 0, ScreenHeight, 0, adapter::RowBytes);
    } else {
        shown.cells = textScreen.cells;
        shown.cursorColumn = textScreen.column;
        shown.cursorRow = textScreen.row;
        renderTextIndexes(shown.indexes, shown.cells.data(), 0, console::Rows, 0, console::Columns);
        drawTextCursor(shown);
    }
}

// Draws each window row where the screen rows it takes changed, in the columns that the
// changed bytes reach; a band of window rows is handed on as a rectangle for each stretch of
// columns drawn in it, stretches less than MergeGap apart joined.
void drawChangedRows(ShownScreen& shown, const WindowPixels& window) {
    const ScaleMap& map = shown.map;
    std::array<AxisReach, adapter::RowBytes / 2 + 1> spans; // of one window row
    for (int bandTop = map.top; bandTop < map.bottom; bandTop += BandRows) {
        const int bandEnd = std::min(bandTop + BandRows, map.bottom);
        RowBytesMask bandMask{};
        int firstRow = bandEnd, endRow = bandTop;
        for (int y = bandTop; y < bandEnd; ++y) {
            const AxisTap& tap = map.rows[static_cast<std::size_t>(y - map.top)];
            RowBytesMask mask = shown.changedBytes[tap.first];
            if (tap.weight != 0) {
                mask[0] |= shown.changedBytes[tap.second][0];
                mask[1] |= shown.changedBytes[tap.second][1];
            }
            if (isEmpty(mask)) continue;
            firstRow = std::min(firstRow, y);
            endRow = y + 1;
            bandMask[0] |= mask[0];
            bandMask[1] |= mask[1];
            int spanCount = 0;
            forEachRun(mask, [&](int first, int end) {
                spans[spanCount++] = bytesReached(map, first, end);
            });
            auto* row =
                reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(window.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * window.strideBytes);
            // The next window row mostly changes where this one does: its lines are fetched
            // while this one is drawn.
            if (y + 1 < map.bottom) {
                const uint32_t* next = row + window.strideBytes / 4;
                for (int span = 0; span < spanCount; ++span)
                    for (int x = spans[span].firstTarget; x < spans[span].endTarget; x += 16)
                        __builtin_prefetch(next + x, 1);
            }
            scaleIndexedSpans(shown.indexes, shown.colours, map, y, spans.data(), spanCount, row);
        }
        AxisReach stretch;
        const auto handOn = [&] {
            if (!stretch.isEmpty())
                shown.changedWindow.push_back({stretch.firstTarget, firstRow,
                                               stretch.endTarget - stretch.firstTarget,
                                               endRow - firstRow});
        };
        forEachRun(bandMask, [&](int first, int end) {
            const AxisReach reach = bytesReached(map, first, end);
            if (reach.isEmpty()) return;
            if (!stretch.isEmpty() && reach.firstTarget <= stretch.endTarget + MergeGap) {
                stretch.endTarget = std::max(stretch.endTarget, reach.endTarget);
                return;
            }
            handOn();
            stretch = reach;
        });
        handOn();
    }
}

bool isSameWindow(const WindowPixels& a, const WindowPixels& b) {
    return a.pixels == b.pixels && a.width == b.width && a.height == b.height &&
           a.strideBytes == b.strideBytes;
}

} // namespace

bool hasScreenChanged(ShownScreen& shown) {
    const bool isGraphics = adapter::isGraphicsMode();
    if (!shown.isShown || isGraphics != shown.isGraphics) return true;
    if (adapter::card.frameSerial == shown.frameSerial &&
        (isGraphics || textScreen.serial == shown.textSerial))
        return false;
    // Another page on view is taken as changed: the present finds out whether it is.
    if (!isGraphics || adapter::card.paletteRegisters != shown.palette ||
        adapter::card.shownPageOffset != shown.pageOffset)
        return true;
    // Ten rows at a time across the planes, where a change is found soonest.
    for (int offset = 0; offset < adapter::PageBytes; offset += BytesPerCompare)
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            if (std::memcmp(shownPagePlane(plane) + offset, shown.planes[plane].data() + offset,
                            BytesPerCompare) != 0)
                return true;
    shown.frameSerial = adapter::card.frameSerial; // only the hidden page changed
    return false;
}

const std::vector<PixelRect>& presentScreen(ShownScreen& shown, const WindowPixels& window,
                                            bool isWhole) {
    const bool isGraphics = adapter::isGraphicsMode();
    if (window.width != shown.map.width || window.height != shown.map.height)
        buildScaleMap(shown.map, window.width, window.height,
                      pictureArea(window.width, window.height, FitMode::letterbox, shown.aspect));
    isWhole = isWhole || !shown.isShown || isGraphics != shown.isGraphics ||
              adapter::card.paletteRegisters != shown.palette ||
              !isSameWindow(window, shown.window);
    shown.isShown = true;
    shown.isGraphics = isGraphics;
    shown.frameSerial = adapter::card.frameSerial;
    shown.pageOffset = adapter::card.shownPageOffset;
    shown.textSerial = textScreen.serial;
    shown.palette = adapter::card.paletteRegisters;
    shown.window = window;
    setIndexColours(shown.colours, screenColours());
    shown.changedWindow.clear();
    if (isWhole) {
        takeWholeScreen(shown);
        const PixelRect all{0, 0, window.width, window.height};
        scaleIndexedRect(shown.indexes, shown.colours, shown.map, all, window.pixels,
                         window.strideBytes);
        shown.changedWindow.push_back(all);
        return shown.changedWindow;
    }
    if (isGraphics)
        takeGraphicsChanges(shown);
    else
        takeTextChanges(shown);
    drawChangedRows(shown, window);
    return shown.changedWindow;
}

} // namespace platform
