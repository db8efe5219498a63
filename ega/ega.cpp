// The drawing state, mode and page switches, the palette and the whole-page operations.
#include "ega/ega.h"

#include "ega/pointer.h"
#include "ega/text.h"
#include "pc/pc.h"

namespace ega {

EgaState egaState;

namespace {

constexpr uint8_t KeepMemoryGraphicsMode = adapter::GraphicsMode | adapter::KeepMemoryBit;
constexpr uint8_t KeepMemoryTextMode = adapter::TextMode | adapter::KeepMemoryBit;

// Mode register values: write mode in bits 0-1, read mode in bit 3.
constexpr uint8_t WriteMode0 = 0x00;
constexpr uint8_t WriteMode1 = 0x01;
constexpr uint8_t WriteMode2 = 0x02;
constexpr uint8_t ReadMode1 = 0x08;

constexpr bool isWriteFunction(uint8_t function) {
    return function == ReplaceFunction || function == AndFunction || function == OrFunction ||
           function == XorFunction;
}

} // namespace

void resetEga() {
    egaState = EgaState{};
    resetFonts();
    resetPointer();
}

void setDefaults() {
    egaState.maxX = 639;
    egaState.maxY = 349;
    egaState.lastByteIndex = 27999;
    egaState.lastWordIndex = 13999;
    egaState.backgroundColour = 0;
    egaState.colour = 15;
    egaState.planeMask = 15;
    egaState.writeFunction = ReplaceFunction;
    egaState.fontSlot = 0;
    egaState.firstEntry = true;
}

void resetRegisters() {
    setGraphics(adapter::SetResetIndex, 0x0F);
    setGraphics(adapter::EnableSetResetIndex, 0x0F);
    setGraphics(adapter::BitMaskIndex, 0xFF);
    setSequencer(adapter::MapMaskIndex, 0x0F);
    setGraphics(adapter::DataRotateIndex, ReplaceFunction);
    setGraphics(adapter::ModeIndex, WriteMode0);
    egaState.backgroundColour = 0;
    egaState.colour = 15;
    egaState.planeMask = 15;
    egaState.writeFunction = ReplaceFunction;
}

void enterGraphics() {
    const bool keepMemory = !egaState.firstEntry && egaState.keepVideoMemory;
    bios::setVideoMode(keepMemory ? KeepMemoryGraphicsMode : adapter::GraphicsMode);
    egaState.maxX = 639;
    egaState.maxY = 349;
    egaState.lastByteIndex = 27999;
    egaState.lastWordIndex = 13999;
    const int rowBytes = (egaState.maxX + 1) / 8;
    for (int y = 0; y <= egaState.maxY; ++y)
        egaState.rowOffset[y] = static_cast<uint16_t>(rowBytes * y);
    egaState.drawAddress = Page0Address;
    egaState.shownAddress = Page0Address;
    resetRegisters();
    egaState.firstEntry = false;
}

void leaveGraphics() {
    bios::setVideoMode(egaState.keepVideoMemory ? KeepMemoryTextMode : adapter::TextMode);
    console::clearScreen();
}

void setPages(int shown, int drawn) {
    egaState.drawAddress = drawn == 1 ? Page1Address : Page0Address;
    if (shown == 1) {
        bios::selectDisplayPage(1);
        egaState.shownAddress = Page1Address;
    } else {
        bios::selectDisplayPage(0);
        egaState.shownAddress = Page0Address;
    }
}

void setPalette(const uint8_t* table) {
    bios::setPaletteRegisters(table);
}

void setDrawingState(int function, int colour) {
    const auto functionByte = static_cast<uint8_t>(function & 0xFF);
    if (isWriteFunction(functionByte)) egaState.writeFunction = functionByte;
    setGraphics(adapter::DataRotateIndex, egaState.writeFunction);
    const auto colourByte = static_cast<uint8_t>(colour & 0xFF);
    if (colourByte <= 15) egaState.colour = colourByte;
    setGraphics(adapter::SetResetIndex, egaState.colour);
    setGraphics(adapter::EnableSetResetIndex, 0x0F);
    setSequencer(adapter::MapMaskIndex, egaState.planeMask & 0x0F);
}

void fillPlanes(int colour, int planes, int function) {
    setDrawingState(function, colour);
    setSequencer(adapter::MapMaskIndex, static_cast<uint8_t>(planes & 0x0F));
    setGraphics(adapter::BitMaskIndex, 0xFF);
    // Each byte, word by word and so in ascending order, is read (loading the latches) and
    // written back: the write puts Set/Reset through the function.
    const int bytes = 2 * (egaState.lastWordIndex + 1);
    adapter::moveVideoString(egaState.drawAddress, egaState.drawAddress, bytes);
    setGraphics(adapter::BitMaskIndex, 0xFF);
    setSequencer(adapter::MapMaskIndex, egaState.planeMask & 0x0F);
}

void copyPage(VideoAddress source, VideoAddress destination, uint8_t planes) {
    // Write mode 1: a read loads the four latches, a write stores them in the planes chosen.
    setGraphics(adapter::ModeIndex, WriteMode1);
    setSequencer(adapter::MapMaskIndex, planes);
    adapter::moveVideoString(source, destination, egaState.lastByteIndex + 1);
    setGraphics(adapter::ModeIndex, WriteMode0);
    setSequencer(adapter::MapMaskIndex, egaState.planeMask);
}

void fillPage(VideoAddress destination, uint8_t value, uint8_t planes) {
    // Write mode 2: bit p of the value written gives every bit of plane p.
    setGraphics(adapter::ModeIndex, WriteMode2);
    setSequencer(adapter::MapMaskIndex, planes);
    adapter::storeVideoString(destination, value, egaState.lastByteIndex + 1);
    setGraphics(adapter::ModeIndex, WriteMode0);
    setSequencer(adapter::MapMaskIndex, egaState.planeMask);
}

void recolourPage(int from, int to) {
    setSequencer(adapter::MapMaskIndex, 0x0F);
    setGraphics(adapter::SetResetIndex, static_cast<uint8_t>(to & 0xFF));
    setGraphics(adapter::EnableSetResetIndex, 0x0F);
    setGraphics(adapter::ColourCompareIndex, static_cast<uint8_t>(from & 0xFF));
    setGraphics(adapter::ReadMapSelectIndex, 0);
    setGraphics(adapter::ModeIndex, ReadMode1);
    setGraphics(adapter::ColourDontCareIndex, 0x0F);
    // Read mode 1 answers each read with the pixels of colour from; they become the bit
    // mask, and the write puts Set/Reset into exactly those pixels. Nothing is put back.
    adapter::maskedRewriteVideoString(egaState.drawAddress, egaState.lastByteIndex + 1);
}

} // namespace ega
