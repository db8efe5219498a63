#include "quivenal/palette.h"

#include <cstdio>
#include <string>

#include "ega/ega.h"
#include "pc/pc.h"

namespace quivenal {

namespace {
// The clock's own colours, in force from the start until a map or keyword changes them.
constexpr PaletteTable StartPalette = {0x04, 0x01, 0x10, 0x02, 0x00, 0x3E, 0x09, 0x3F, 0x3C,
                                       0x39, 0x02, 0x3A, 0x3F, 0x3E, 0x01, 0x3F, 0x00};
} // namespace

PaletteTable palette = StartPalette;
const PaletteTable loadingPalette = {0x00, 0x01, 0x10, 0x02, 0x00, 0x06, 0x02, 0x00, 0x00,
                                     0x01, 0x10, 0x02, 0x00, 0x06, 0x02, 0x00, 0x00};
const PaletteTable toolPalette = {0x3C, 0x39, 0x02, 0x3A, 0x00, 0x3E, 0x01, 0x3F, 0x00,
                                  0x3E, 0x00, 0x3C, 0x00, 0x3E, 0x00, 0x3F, 0x00};
const PaletteTable standardPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x38,
                                      0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

void resetPalettes() {
    palette = StartPalette;
}

namespace {

constexpr uint8_t EditorAttribute = 0x4C;     // text feature's colours: index 12 on index 4
constexpr uint8_t SampleAttributeBase = 0x40; // plus the entry number: its colour on index 4
constexpr uint8_t NormalAttribute = 0x0E;     // yellow on black
constexpr std::size_t EditorLineLength = 20;
constexpr int FeatureCount = 8;
constexpr int EntryCount = 16;
constexpr char FullBlock = '\xDB';

constexpr const char* FeatureName[FeatureCount] = {
    "pltcl bdy ", "ocean     ", "land      ", "land/water",
    "text b/f  ", "aux text  ", "LL Lines  ", "frame     ",
};

// The code's six bits from high to low: secondary red, green, blue, then red, green, blue.
constexpr char CodeLetters[] = "rgbRGB";

std::string spelledCode(uint8_t code) {
    std::string text(6, ' ');
    for (int bit = 0; bit < 6; ++bit)
        if (code & (0x20 >> bit)) text[static_cast<std::size_t>(bit)] = CodeLetters[bit];
    return text;
}

void writeEntry(int entry) {
    console::write(spelledCode(palette[static_cast<std::size_t>(entry)]));
    console::setTextAttribute(static_cast<uint8_t>(SampleAttributeBase + entry));
    console::write(" " + std::string(6, FullBlock));
    console::setTextAttribute(EditorAttribute);
    char number[16];
    std::snprintf(number, sizeof number, "%3d", entry);
    console::write(std::string(number) + "    ");
}

} // namespace

void drawColourEditor() {
    ega::setPalette(palette);
    console::setTextAttribute(EditorAttribute);
    console::clearScreen();
    console::writeLine();
    console::writeLine(" feature             dark   ##           light  ##");
    console::writeLine();
    for (int feature = 0; feature < FeatureCount; ++feature) {
        console::write(std::string(" ") + FeatureName[feature] + "   ");
        writeEntry(feature);
        writeEntry(feature + FeatureCount);
        console::writeLine();
    }
    console::writeLine();
    console::write("Enter change ## and rgb Code - ");
}

namespace {

// Digits anywhere form the entry number; each of r g b R G B sets its bit; all else is
// ignored. Returns false for the empty line that ends the editor.
bool applyEditorLine(const std::string& line) {
    if (line.empty()) return false;
    int number = 0;
    uint8_t code = 0;
    for (const char c : line) {
        if (c >= '0' && c <= '9') {
            // Past 15 no entry can be named any more; stop growing so nothing overflows.
            if (number < EntryCount) number = number * 10 + (c - '0');
        } else {
            for (int bit = 0; bit < 6; ++bit)
                if (c == CodeLetters[bit]) code |= static_cast<uint8_t>(0x20 >> bit);
        }
    }
    if (number < EntryCount) palette[static_cast<std::size_t>(number)] = code;
    return true;
}

} // namespace

void editColours() {
    for (;;) {
        drawColourEditor();
        if (!applyEditorLine(console::readLine(EditorLineLength))) break;
    }
    // A text mode set brings back the standard colours and, as on the PC, a clear screen.
    bios::setVideoMode(adapter::TextMode);
    console::setTextAttribute(NormalAttribute);
    console::clearScreen();
}

} // namespace quivenal
