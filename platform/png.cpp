/*
 * Writes the screen to disk as a PNG, and text to a plain file, with the same way of reporting
 * failure. writePng first tries toPalette; if the screen has too many colours, it builds three
 * bytes a pixel instead. Pointers to the rows of that buffer go to encode, which drives libpng, so
 * the buffer must stay in place until encode returns. Both writers fill in error, return false and
 * remove a file they could not finish.
 */
#include "platform/png.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace platform {

namespace {

std::string failureText(const std::string& path) {
    return "cannot write " + path + ": " + std::strerror(errno);
}

// The screen's colours as a palette of at most 16 and 4-bit indexes, two pixels a byte;
// false when it has more colours.
bool toPalette(const ScreenPixels& pixels, std::vector<png_color>& palette,
               std::vector<uint8_t>& packed) {
    std::array<uint32_t, 16> colours{};
    int colourCount = 0;
    uint32_t lastColour = 0;
    int lastIndex = -1;
    packed.assign(pixels.size() / 2, 0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t colour = pixels[i];
        int index = lastIndex;
        // Runs of one colour skip the search. The test on lastIndex is needed for the first pixel:
        // lastColour starts at 0, so a first pixel of 0 would otherwise pass as known before it
        // has an entry.
        if (colour != lastColour || lastIndex < 0) {
            index = -1;
            for (int c = 0; c < colourCount; ++c)
                if (colours[c] == colour) index = c;
            if (index < 0) {
                if (colourCount == 16) return false;
                index = colourCount;
                colours[colourCount++] = colour;
            }
            lastColour = colour;
            lastIndex = index;
        }
        // The first pixel of a pair takes the high half: indexes 3 and 10 give 0x3A. Combining
        // with "or" relies on the zeros set above.
        packed[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? index << 4 : index);
    }
    palette.clear();
    // At least one entry is given even for no pixels, since a PNG palette may not be empty.
    for (int c = 0; c < std::max(colourCount, 1); ++c)
        palette.push_back({static_cast<png_byte>(colours[c] >> 16),
                           static_cast<png_byte>(colours[c] >> 8),
                           static_cast<png_byte>(colours[c])});
    return true;
}

// libpng reports errors by longjmp; this keeps the jump away from C++ objects.
bool encode(std::FILE* stream, const std::vector<png_bytep>& rows, const png_color* palette,
            int paletteSize) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in the calls below comes back to this line with a nonzero value, so both
    // structures are freed on this path too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    if (palette != nullptr) {
        png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, paletteSize);
        // Filters predict a byte from its neighbours, which seldom helps when a byte packs two
        // palette indexes.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(const std::string& path, const ScreenPixels& pixels, std::string& error) {
    std::vector<png_color> palette;
    std::vector<uint8_t> data;
    std::vector<png_bytep> rows(ScreenHeight);
    const bool isPalette = toPalette(pixels, palette, data);
    const std::size_t rowBytes = isPalette ? ScreenWidth / 2 : ScreenWidth * 3;
    if (!isPalette) {
        // This replaces whatever toPalette had packed before it met a seventeenth colour.
        data.resize(static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 3);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // 0x112233 is stored as 11, 22, 33 in hex, the red, green, blue order PNG expects;
            // higher bits are dropped.
            data[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
            data[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
            data[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
        }
    }
    for (int y = 0; y < ScreenHeight; ++y) rows[y] = &data[static_cast<std::size_t>(y) * rowBytes];
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        error = failureText(path);
        return false;
    }
    const bool encoded = encode(stream, rows, isPalette ? palette.data() : nullptr,
                                static_cast<int>(palette.size()));
    // The last buffered bytes may be written here, so a failed close counts as a failed file.
    const bool closed = std::fclose(stream) == 0;
    if (!encoded || !closed) {
        error = "cannot write " + path;
        std::remove(path.c_str());
        return false;
    }
    return true;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        error = failureText(path);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // fclose stands first in the test so that the stream is closed even after a short write.
    if (std::fclose(stream) != 0 || !written) {
        error = "cannot write " + path;
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace platform
