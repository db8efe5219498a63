// The BIOS video service on the card model: mode sets, page selects and palette loads.
#include "pc/video.h"

#include <cstring>

#include "pc/adapter.h"
#include "pc/backend.h"
#include "pc/textscreen.h"

namespace bios {

namespace {

// Row by row across the planes, where a difference is found soonest.
bool arePagesIdentical(uint16_t a, uint16_t b) {
    constexpr std::size_t BytesPerCompare = 10 * adapter::RowBytes;
    static_assert(adapter::PageBytes % BytesPerCompare == 0);
    for (std::size_t offset = 0; offset < adapter::PageBytes; offset += BytesPerCompare)
        for (const auto& plane : adapter::card.planes)
            if (std::memcmp(plane.data() + a + offset, plane.data() + b + offset,
                            BytesPerCompare) != 0)
                return false;
    return true;
}

} // namespace

void setVideoMode(uint8_t mode) {
    adapter::setVideoMode(mode);
    // A text mode set clears the text screen unless it keeps the memory; the cursor goes home.
    if ((mode & 0x7F) == adapter::TextMode && (mode & adapter::KeepMemoryBit) == 0) {
        const uint8_t attribute = platform::textScreen.attribute;
        platform::resetTextScreen();
        platform::textScreen.attribute = attribute;
    }
    platform::pump();
}

void selectDisplayPage(int page) {
    const uint16_t before = adapter::card.shownPageOffset;
    const uint16_t after = page == 1 ? adapter::Page1Offset : adapter::Page0Offset;
    adapter::selectShownPage(page);
    // Only a backend that rests on an unchanged picture needs the two pages compared.
    if (platform::backend.pageSelected != nullptr)
        platform::backend.pageSelected(adapter::isGraphicsMode() && before != after &&
                                       arePagesIdentical(before, after));
    platform::pump();
}

void setPaletteRegisters(const uint8_t* table) {
    adapter::loadPaletteRegisters(table);
    platform::pump();
}

} // namespace bios
