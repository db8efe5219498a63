// The map preview: page 0 of the card through a fixed palette into a PNG file.
#include "tools/mkmap_preview.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <png.h>

#include "pc/adapter.h"

namespace mkmap {

namespace {

constexpr int Width = 640;
constexpr int Height = 350;
constexpr int RowBytes = Width / 8;

// The clock's default daylight colours of the eight map features, as 6-bit EGA codes; the
// night half of the table is used for the upper eight indexes.
constexpr std::array<uint8_t, 16> PreviewPalette = {0x3C, 0x39, 0x02, 0x3A, 0x3F, 0x3E, 0x01, 0x3F,
                                                    0x04, 0x01, 0x10, 0x02, 0x00, 0x3E, 0x09, 0x3F};

// Two bits per channel: the primary bit gives 170, the secondary 85.
uint8_t channel(uint8_t code, int primaryBit, int secondaryBit) {
    return static_cast<uint8_t>(((code >> primaryBit) & 1) * 170 +
                                ((code >> secondaryBit) & 1) * 85);
}

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

} // namespace

void writePreview(const std::string& path) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(Width) * Height * 3);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int offset = y * RowBytes + x / 8;
            const int bit = 7 - x % 8;
            int colour = 0;
            for (int plane = 0; plane < adapter::PlaneCount; ++plane)
                colour |= ((adapter::card.planes[plane][offset] >> bit) & 1) << plane;
            const uint8_t code = PreviewPalette[colour];
            uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * Width + x) * 3];
            pixel[0] = channel(code, 2, 5);
            pixel[1] = channel(code, 1, 4);
            pixel[2] = channel(code, 0, 3);
        }
    FileCloser out{std::fopen(path.c_str(), "wb")};
    if (!out.file) throw PreviewError{"cannot create " + path};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw PreviewError{"cannot start the PNG writer"};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw PreviewError{"cannot write " + path};
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, Width, Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < Height; ++y)
        png_write_row(png, &rgb[static_cast<std::size_t>(y) * Width * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    const bool failed = std::ferror(out.file) != 0;
    const bool closeFailed = std::fclose(out.file) != 0;
    out.file = nullptr;
    if (failed || closeFailed) throw PreviewError{"cannot write " + path};
}

} // namespace mkmap
