// A plain model of the card's register loads and its read and write rules: byte by byte,
// plane by plane, one switch per write mode. It works on a Card record of its own and never
// looks at the record's derived data path, so the card's fast path can be checked against it.
#pragma once

#include <cstdint>

#include "pc/adapter.h"

namespace reference {

using adapter::Card;
using adapter::PlaneCount;

inline bool bitOf(uint8_t value, int bit) {
    return ((value >> bit) & 1) != 0;
}

// OUT DX,AL to one of the two register units.
inline void outByte(Card& card, uint16_t port, uint8_t value) {
    adapter::GraphicsController& g = card.graphics;
    // An index write only selects a register; the value takes effect with the data write that
    // follows. The index stays selected, so repeated data writes reach the same register.
    switch (port) {
    case adapter::SequencerIndexPort:
        card.sequencer.index = value;
        break;
    case adapter::SequencerDataPort:
        if (card.sequencer.index == adapter::MapMaskIndex) card.sequencer.mapMask = value & 0x0F;
        break;
    case adapter::GraphicsIndexPort:
        g.index = value;
        break;
    case adapter::GraphicsDataPort:
        switch (g.index) {
        case 0:
            g.setReset = value & 0x0F;
            break;
        case 1:
            g.enableSetReset = value & 0x0F;
            break;
        case 2:
            g.colourCompare = value & 0x0F;
            break;
        case 3:
            // Five bits are kept: the low three are the rotate count, the next two the function
            // write() hands to combine. 0x1A gives a rotation by 2 and function 3, exclusive or.
            g.dataRotate = value & 0x1F;
            break;
        case 4:
            g.readMapSelect = value & 0x03;
            break;
        case 5:
            g.mode = value;
            break;
        case 7:
            g.colourDontCare = value & 0x0F;
            break;
        case 8:
            g.bitMask = value;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// OUT DX,AX: the low byte to the port, the high byte to the next.
inline void outWord(Card& card, uint16_t port, uint16_t value) {
    // The low byte must go first, because it selects the register that the high byte then loads:
    // 0x0F08 to the graphics index port sets index 8 and then bit mask 0x0F.
    outByte(card, port, static_cast<uint8_t>(value & 0xFF));
    outByte(card, static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// Loads the latches of every plane whichever read mode is set, which is why the card is not const.
// A following write() takes its old data from these latches, not from memory.
inline uint8_t read(Card& card, uint16_t offset) {
    const adapter::GraphicsController& g = card.graphics;
    for (int plane = 0; plane < PlaneCount; ++plane)
        card.latches[plane] = card.planes[plane][offset];
    if (!bitOf(g.mode, 3)) return card.latches[g.readMapSelect & 3];
    // Colour compare: a result bit is 1 where the pixel equals colourCompare in each plane whose
    // colourDontCare bit is 1. With compare 5 and 0x0F there, a pixel set in planes 0 and 2 alone
    // matches; with 0 there no plane is tested and the result is 0xFF.
    uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        bool isMatch = true;
        for (int plane = 0; plane < PlaneCount; ++plane)
            if (bitOf(g.colourDontCare, plane) &&
                bitOf(card.latches[plane], bit) != bitOf(g.colourCompare, plane))
                isMatch = false;
        if (isMatch) result = static_cast<uint8_t>(result | 1 << bit);
    }
    return result;
}

// Bits leaving at the right come back at the left: 0x12 by 4 gives 0x21. A count of 0 returns the
// value unchanged.
inline uint8_t rotateRight(uint8_t value, int count) {
    uint8_t result = value;
    for (int i = 0; i < count; ++i)
        result = static_cast<uint8_t>((result >> 1) | ((result & 1) << 7));
    return result;
}

inline uint8_t combine(int function, uint8_t data, uint8_t latch) {
    switch (function) {
    case 0:
        return data;
    case 1:
        return data & latch;
    case 2:
        return data | latch;
    default:
        return data ^ latch;
    }
}

// Stores one byte through the map mask, write mode, function and bit mask. Planes outside the map
// mask keep their bytes. The latches are those of the last read(), so a caller that wants to keep
// pixels at this offset must read it first.
inline void write(Card& card, uint16_t offset, uint8_t value) {
    const adapter::GraphicsController& g = card.graphics;
    const int function = (g.dataRotate >> 3) & 3;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        if (!bitOf(card.sequencer.mapMask, plane)) continue;
        const uint8_t latch = card.latches[plane];
        uint8_t data = 0;
        switch (g.mode & 3) {
        case 0:
            // A plane enabled for set/reset is filled from its setReset bit and ignores the value;
            // the rotation applies to the other planes only.
            data = bitOf(g.enableSetReset, plane) ? (bitOf(g.setReset, plane) ? 0xFF : 0x00)
                                                  : rotateRight(value, g.dataRotate & 7);
            break;
        case 2:
            // Each plane is filled from its own bit of the value: 5 gives 0xFF in planes 0 and 2
            // and 0x00 in the others.
            data = bitOf(value, plane) ? 0xFF : 0x00;
            break;
        default: // 1, and 3 taken as 1: the latches are stored
            // The latch goes in whole, so neither the function nor the bit mask has an effect in
            // this mode.
            card.planes[plane][offset] = latch;
            continue;
        }
        // Bits set in the bit mask take the combined data, the others the latch: mask 0xF0, data
        // 0xFF and latch 0x3C store 0xFC.
        const uint8_t combined = combine(function, data, latch);
        card.planes[plane][offset] =
            static_cast<uint8_t>((combined & g.bitMask) | (latch & ~g.bitMask));
    }
    // Counts once per written byte, not per plane, even when the map mask selects no plane.
    ++card.frameSerial;
}

// The string instructions and loops the card offers whole, one byte at a time.
inline void moveString(Card& card, uint16_t source, uint16_t destination, int count) {
    // Reading and writing alternate in ascending order, so each write sees the latches of its own
    // source byte, and an overlapping destination above the source picks up bytes already moved.
    // Offsets wrap from 0xFFFF to 0.
    for (int i = 0; i < count; ++i)
        write(card, static_cast<uint16_t>(destination + i),
              read(card, static_cast<uint16_t>(source + i)));
}

inline void storeString(Card& card, uint16_t destination, uint8_t value, int count) {
    // Nothing is read here, so every byte is stored against the same latches, left by an earlier
    // read.
    for (int i = 0; i < count; ++i) write(card, static_cast<uint16_t>(destination + i), value);
}

// Each byte read becomes the bit mask for its own rewrite. The last one stays in the register
// afterwards; a count of 0 leaves the registers alone.
inline void maskedRewriteString(Card& card, uint16_t offset, int count) {
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<uint16_t>(offset + i);
        const uint8_t value = read(card, at);
        outWord(card, adapter::GraphicsIndexPort,
                static_cast<uint16_t>(adapter::BitMaskIndex | value << 8));
        write(card, at, value);
    }
}

// Draws rows that straddle two neighbouring bytes, the high byte of each 16-bit mask for the left
// one and the low byte for the right. The foreground colour is whatever setReset holds on entry,
// and the graphics mode must be set up beforehand.
inline void drawCellRows(Card& card, const adapter::CellRow* rows, int rowCount, bool isLeftShown,
                         bool isRightShown, int backgroundColour) {
    const auto load = [&card](uint8_t index, int value) {
        outWord(card, adapter::GraphicsIndexPort,
                static_cast<uint16_t>(index | (value & 0xFF) << 8));
    };
    // The read fills the latches before the write starts, so pixels outside the current bit mask
    // are put back as they were.
    const auto rewrite = [&card](uint16_t offset) { write(card, offset, read(card, offset)); };
    const uint8_t colour = card.graphics.setReset;
    for (int r = 0; r < rowCount; ++r) {
        const adapter::CellRow& row = rows[r];
        const auto right = static_cast<uint16_t>(row.offset + 1);
        // A foreground of 0x3C80 masks 0x3C on the left and 0x80 on the right. The mask is loaded
        // even for a hidden side, so the registers end the same whichever sides are shown.
        load(adapter::BitMaskIndex, row.foreground >> 8);
        if (isLeftShown) rewrite(row.offset);
        load(adapter::BitMaskIndex, row.foreground);
        if (isRightShown) rewrite(right);
        if (backgroundColour == adapter::NoBackground) continue;
        load(adapter::SetResetIndex, backgroundColour);
        load(adapter::BitMaskIndex, row.background >> 8);
        if (isLeftShown) rewrite(row.offset);
        load(adapter::BitMaskIndex, row.background);
        if (isRightShown) rewrite(right);
        // The background pass replaced setReset; without this the next row's foreground would be
        // drawn in the background colour.
        load(adapter::SetResetIndex, colour);
    }
}

} // namespace reference
