// The EGA graphics library's drawing state and its mode, page, palette and whole-page
// operations. Everything is done through the card's registers and latches.
#pragma once

#include <array>
#include <cstdint>

#include "pc/adapter.h"

namespace ega {

// A frame-buffer address: the offset of a page in the 64 KB window.
using VideoAddress = uint16_t;
constexpr VideoAddress Page0Address = 0x0000; // segment A000h
constexpr VideoAddress Page1Address = 0x8000; // segment A800h

constexpr int MaxRows = 350;

// Write functions, as the Function Select register takes them.
constexpr uint8_t ReplaceFunction = 0;
constexpr uint8_t AndFunction = 8;
constexpr uint8_t OrFunction = 16;
constexpr uint8_t XorFunction = 24;

constexpr uint8_t TransparentBackground = 255;

struct EgaState {
    int16_t maxX = 639;
    int16_t maxY = 349;
    uint16_t lastByteIndex = 27999;
    uint16_t lastWordIndex = 13999;
    std::array<uint16_t, MaxRows> rowOffset{}; // rowOffset[y] = 80 * y
    VideoAddress drawAddress = Page0Address;
    VideoAddress shownAddress = Page0Address;
    uint8_t backgroundColour = 0; // 0..15 drawn behind text, anything else transparent
    uint8_t colour = 15;
    uint8_t planeMask = 15;
    uint8_t writeFunction = ReplaceFunction;
    uint8_t fontSlot = 0;
    bool firstEntry = true;
    bool keepVideoMemory = false;
};

extern EgaState egaState;

// Puts the drawing state, the font slots and the pointer back to power-on (for tests).
void resetEga();

void setDefaults();
void resetRegisters();
void enterGraphics();
void leaveGraphics();
void setPages(int shown, int drawn);
void setPalette(const uint8_t* table); // 17 bytes
inline void setPalette(const std::array<uint8_t, 17>& table) {
    setPalette(table.data());
}
void setDrawingState(int function, int colour);
void fillPlanes(int colour, int planes, int function);
void copyPage(VideoAddress source, VideoAddress destination, uint8_t planes);
void fillPage(VideoAddress destination, uint8_t value, uint8_t planes);
void recolourPage(int from, int to);

// Register programming as the library does it: one 16-bit output, index low, value high.
[[gnu::always_inline]] inline void setSequencer(uint8_t index, uint8_t value) {
    adapter::outWord(adapter::SequencerIndexPort, static_cast<uint16_t>(index | value << 8));
}
[[gnu::always_inline]] inline void setGraphics(uint8_t index, uint8_t value) {
    adapter::outWord(adapter::GraphicsIndexPort, static_cast<uint16_t>(index | value << 8));
}

} // namespace ega
