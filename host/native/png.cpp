/*
 * Writes PNG pictures and text files by way of a new file that is completed only after its whole
 * content has been written without an error. writePng loads libpng, then writeWhole opens the
 * folder, creates the new file and hands its stream to writeStream. The picture is read twice
 * through PictureRows, first to gather its colours and then to feed rows to encode, which drives
 * libpng. The function table, the last libpng failure and the set of folders already cleaned
 * outlive a call. Errors travel as text, "" meaning success.
 */
#include "host/pictures.h"

#include "base/ascii.h"
#include "host/native/shared_library.h"
#include "pc/files.h"
#include "pc/newfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <png.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A scaled picture is made this many rows at a time.
constexpr int BandRows = 64;
// A PNG palette has room for no more entries than this, and an index must fit in one byte.
constexpr std::size_t MaxPaletteColours = 256;
// Masks off the top byte of a pixel, so that two pixels differing only there count as one colour.
constexpr uint32_t ColourBits = 0xFFFFFF;

// The picture's rows of 0xRRGGBB pixels: the screen's own, or made a band at a time.
struct PictureRows {
    // Members are initialised in the order they are declared, so size must stay above width and
    // height, and those above area, which is worked out from them. The screen is held by reference
    // and must outlive this object.
    PictureRows(const ScreenPixels& pixels, const PictureSize& pictureSize)
        : screen(pixels), size(pictureSize), width(size.isScreen() ? ScreenWidth : size.width),
          height(size.isScreen() ? ScreenHeight : size.height),
          area(pictureArea(width, height, size.mode, size.aspect, size.legendRows)) {}
    const ScreenPixels& screen;
    const PictureSize size;
    const int width, height;
    const PictureArea area;
    std::vector<uint32_t> band;
    // The first row now held in band, a multiple of BandRows; -1 until a band has been made.
    int bandFirst = -1;
};

// Gives row y of the picture as width pixels. For a scaled picture the pointer leads into the band
// and holds good only until a row of another band is asked for. Going through the rows in order
// scales each band once a pass; jumping about would scale bands again and again.
const uint32_t* pictureRow(PictureRows& rows, int y) {
    if (rows.size.isScreen()) return &rows.screen[static_cast<std::size_t>(y) * ScreenWidth];
    if (rows.bandFirst < 0 || y < rows.bandFirst || y >= rows.bandFirst + BandRows) {
        // Rounds down to the start of the band: row 130 falls in the band that starts at 128. In a
        // picture 150 rows high that band has only 22 rows to scale, though the buffer keeps its
        // full size.
        rows.bandFirst = y - y % BandRows;
        const int count = std::min(BandRows, rows.height - rows.bandFirst);
        rows.band.resize(static_cast<std::size_t>(rows.width) * BandRows);
        scaleScreenRows(rows.screen, rows.area, rows.width, rows.bandFirst, count, rows.band.data(),
                        rows.width * 4);
    }
    return &rows.band[static_cast<std::size_t>(y - rows.bandFirst) * rows.width];
}

// The picture's colours in the order they first appear; false when it has more than 256.
bool collectPalette(PictureRows& rows, std::vector<uint32_t>& colours,
                    std::unordered_map<uint32_t, uint8_t>& indexes) {
    // Neighbouring pixels often share a colour, so a run of one colour costs a single lookup.
    // hasLast is needed because 0 is itself a colour, black, and the first pixel must not be taken
    // for a repeat.
    uint32_t lastColour = 0;
    bool hasLast = false;
    for (int y = 0; y < rows.height; ++y) {
        const uint32_t* row = pictureRow(rows, y);
        for (int x = 0; x < rows.width; ++x) {
            const uint32_t colour = row[x] & ColourBits;
            if (hasLast && colour == lastColour) continue;
            hasLast = true;
            lastColour = colour;
            if (indexes.count(colour) != 0) continue;
            // Tested before adding, so the index given out is at most 255 and the cast below loses
            // nothing. The 257th colour stops the search, and the caller then writes full RGB
            // without using what was gathered.
            if (colours.size() == MaxPaletteColours) return false;
            indexes.emplace(colour, static_cast<uint8_t>(colours.size()));
            colours.push_back(colour);
        }
    }
    // A picture without pixels still gets one entry, since PNG allows no empty palette.
    if (colours.empty()) colours.push_back(0);
    return true;
}

// What encode needs to know about the picture. bitDepth and palette count only when isPalette is
// set; an RGB picture is written with 8 bits a channel whatever bitDepth says.
struct Encoding {
    int width = 0, height = 0;
    int bitDepth = 8;
    bool isPalette = false;
    std::vector<png_color> palette;
    // A scaled picture has millions of pixels: deflate's quickest level and no filters keep
    // it to a few milliseconds, as its repeated rows compress well even so.
    bool isFast = false;
};

// libpng, opened with the first picture written: a window run, which writes none, never
// maps it.
struct PngLibrary {
    // decltype takes each type from png.h without using the function itself, so the table adds no
    // need to link with libpng. Calls must go through these pointers, which are null until
    // loadPngLibrary has succeeded.
    decltype(&::png_create_write_struct) createWriteStruct = nullptr;
    decltype(&::png_create_info_struct) createInfoStruct = nullptr;
    decltype(&::png_destroy_write_struct) destroyWriteStruct = nullptr;
    decltype(&::png_set_longjmp_fn) setLongjmpFn = nullptr;
    decltype(&::png_longjmp) longjmp = nullptr;
    decltype(&::png_init_io) initIo = nullptr;
    decltype(&::png_set_IHDR) setIhdr = nullptr;
    decltype(&::png_set_PLTE) setPlte = nullptr;
    decltype(&::png_set_filter) setFilter = nullptr;
    decltype(&::png_set_compression_level) setCompressionLevel = nullptr;
    decltype(&::png_write_info) writeInfo = nullptr;
    decltype(&::png_write_row) writeRow = nullptr;
    decltype(&::png_write_end) writeEnd = nullptr;
};
PngLibrary png;

constexpr const char* PngLibraryName = "libpng16.so.16";

bool loadPngLibrary() {
    // Set only after every function was found, so a failed attempt is made afresh at the next
    // call. After a success the library is never closed here, as the pointers in png lead into it.
    static void* library = nullptr;
    if (library != nullptr) return true;
    void* opened = openLibrary(PngLibraryName);
    if (opened == nullptr) return false;
    const bool isComplete =
        bindFunctions(opened, {{png.createWriteStruct, "png_create_write_struct"},
                               {png.createInfoStruct, "png_create_info_struct"},
                               {png.destroyWriteStruct, "png_destroy_write_struct"},
                               {png.setLongjmpFn, "png_set_longjmp_fn"},
                               {png.longjmp, "png_longjmp"},
                               {png.initIo, "png_init_io"},
                               {png.setIhdr, "png_set_IHDR"},
                               {png.setPlte, "png_set_PLTE"},
                               {png.setFilter, "png_set_filter"},
                               {png.setCompressionLevel, "png_set_compression_level"},
                               {png.writeInfo, "png_write_info"},
                               {png.writeRow, "png_write_row"},
                               {png.writeEnd, "png_write_end"}});
    // bindFunctions has set every pointer back to null by now, so closing leaves none that leads
    // into the closed library.
    if (!isComplete) {
        closeLibrary(opened);
        return false;
    }
    library = opened;
    return true;
}

std::string missingLibraryText(const std::string& path) {
    return "cannot write " + path + ": " + PngLibraryName + " cannot be opened";
}

// What libpng said when it gave up, for the one line that reports the failure.
struct PngFailure {
    char message[128] = "";
    int error = 0; // errno when libpng gave up
};
// Filled by onPngError and read after the jump back in encode; being a global, it is not among the
// locals a longjmp can leave undefined.
PngFailure pngFailure;

extern "C" void onPngError(png_structp writer, png_const_charp message) {
    // errno is saved first, before a later call can change it. A message longer than 127
    // characters is cut.
    pngFailure.error = errno;
    std::snprintf(pngFailure.message, sizeof pngFailure.message, "%s", message);
    // libpng requires that an error handler does not return, so control goes back to the setjmp in
    // encode.
    png.longjmp(writer, 1);
}

// Writing raises no warning that a user could act on.
extern "C" void onPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; this keeps the jump away from C++ objects: rowAt fills
// and returns one encoded row, and has returned whenever libpng runs. "" or the cause.
std::string encode(std::FILE* stream, const Encoding& encoding,
                   const std::function<png_bytep(int)>& rowAt) {
    // Clears the failure of an earlier picture, which would otherwise be reported for this one.
    pngFailure = PngFailure{};
    png_structp writer =
        png.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (writer == nullptr) return "libpng cannot start";
    png_infop info = png.createInfoStruct(writer);
    if (info == nullptr) {
        png.destroyWriteStruct(&writer, nullptr);
        return "libpng cannot start";
    }
    // setjmp returns 0 at first and 1 when onPngError jumps back, so the block runs only after a
    // failure. This spells out what the png_jmpbuf macro does, because the macro would call
    // png_set_longjmp_fn by name and so need libpng linked in. A system error, such as a full
    // disk, is told by errno; otherwise libpng's own message serves.
    if (setjmp(*png.setLongjmpFn(writer, longjmp, sizeof(jmp_buf)))) {
        png.destroyWriteStruct(&writer, &info);
        return pngFailure.error != 0 ? dos::reasonOfErrno(pngFailure.error)
                                     : std::string(pngFailure.message);
    }
    png.initIo(writer, stream);
    // libpng wants the header set before the palette, and both before writeInfo puts them in the
    // stream.
    if (encoding.isPalette) {
        png.setIhdr(writer, info, encoding.width, encoding.height, encoding.bitDepth,
                    PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                    PNG_FILTER_TYPE_DEFAULT);
        png.setPlte(writer, info, encoding.palette.data(),
                    static_cast<int>(encoding.palette.size()));
        // Palette indexes are labels, not amounts, so the differences that PNG filters store
        // seldom help them compress.
        png.setFilter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png.setIhdr(writer, info, encoding.width, encoding.height, 8, PNG_COLOR_TYPE_RGB,
                    PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    if (encoding.isFast) png.setFilter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png.setCompressionLevel(writer, encoding.isFast ? 1 : 6);
    png.writeInfo(writer, info);
    // Each row is encoded just before it is written, so one row's buffer is enough for the whole
    // picture.
    for (int y = 0; y < encoding.height; ++y) png.writeRow(writer, rowAt(y));
    png.writeEnd(writer, nullptr);
    png.destroyWriteStruct(&writer, &info);
    return {};
}

// Encodes the picture into an open stream; "" or the cause of a failure.
std::string writeStream(std::FILE* stream, const ScreenPixels& pixels, const PictureSize& size) {
    PictureRows rows(pixels, size);
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, uint8_t> indexes;
    Encoding encoding;
    encoding.width = rows.width;
    encoding.height = rows.height;
    encoding.isFast = !size.isScreen();
    // This reads every row, unless the colours run over, before anything is written: the palette
    // stands ahead of the pixels in the file.
    encoding.isPalette = collectPalette(rows, colours, indexes);
    if (encoding.isPalette) {
        // Sixteen colours or fewer need only four bits a pixel, which halves the raw data; 17
        // already take a full byte each.
        encoding.bitDepth = colours.size() <= 16 ? 4 : 8;
        for (const uint32_t colour : colours)
            encoding.palette.push_back({static_cast<png_byte>(colour >> 16),
                                        static_cast<png_byte>(colour >> 8),
                                        static_cast<png_byte>(colour)});
    }
    // Three bytes a pixel is what RGB needs, and more than either palette form fills. The buffer
    // is used again for each row, so a row must be written before the next is asked for.
    std::vector<png_byte> encoded(static_cast<std::size_t>(rows.width) * 3);
    const auto rowAt = [&](int y) {
        const uint32_t* row = pictureRow(rows, y);
        if (!encoding.isPalette) {
            png_byte* bytes = encoded.data();
            for (const uint32_t* pixel = row; pixel != row + rows.width; ++pixel, bytes += 3) {
                bytes[0] = static_cast<png_byte>(*pixel >> 16);
                bytes[1] = static_cast<png_byte>(*pixel >> 8);
                bytes[2] = static_cast<png_byte>(*pixel);
            }
            return encoded.data();
        }
        // The 4-bit form joins its halves with |=, so bits left from the row before have to be
        // cleared.
        std::fill(encoded.begin(), encoded.end(), 0);
        // No masked colour can equal this value, so the first pixel of a row is always looked up.
        // The mask below must match the one in collectPalette, or at() would throw for a colour it
        // did not store.
        uint32_t lastColour = ~0u;
        uint8_t index = 0;
        for (int x = 0; x < rows.width; ++x) {
            const uint32_t colour = row[x] & ColourBits;
            if (colour != lastColour) index = indexes.at(colour);
            lastColour = colour;
            // In the 4-bit form the left pixel of a pair takes the high half: indexes 3 and 10
            // make the byte 0x3A. With an odd width the last low half stays 0.
            if (encoding.bitDepth == 8)
                encoded[x] = index;
            else
                encoded[x / 2] |= static_cast<png_byte>(x % 2 == 0 ? index << 4 : index);
        }
        return encoded.data();
    };
    return encode(stream, encoding, rowAt);
}

// The folder part of a path, "." for none.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a.png" lies in "/", which an empty substring would lose; "out/a.png" gives "out".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why no file can be made in a folder: it did not open, or it opened but took no new file.
std::string folderProblem(const std::string& folder, int error, bool isOpen) {
    // The same error number can mean different things before and after the folder was opened, so
    // isOpen chooses the wording: ENOENT is "no such folder" in one case and "it takes no new
    // files" in the other.
    std::string cause = dos::reasonOfErrno(error);
    if (!isOpen && error == ENOENT) cause = "no such folder";
    if (!isOpen && error == ENOTDIR) cause = "not a folder";
    if (isOpen && (error == ENOENT || error == EOPNOTSUPP)) cause = "it takes no new files";
    return "cannot write in " + folder + ": " + cause;
}

// Takes away what killed runs left in a folder, once a run, before the first file written there.
void removeLeftoversOnce(int folder) {
    // Folders are known by device and inode, so one folder reached by two paths is cleaned once.
    // emplace reports true only for a pair not yet in the set.
    static std::set<std::pair<dev_t, ino_t>> cleaned;
    struct stat info {};
    if (::fstat(folder, &info) == 0 && cleaned.emplace(info.st_dev, info.st_ino).second)
        removeLeftovers(folder);
}

// Writes the file at path whole with write, which returns "" or the cause of a failure;
// first takes away what killed runs left in the folder. "" or the line that says why not.
std::string writeWhole(const std::string& path,
                       const std::function<std::string(std::FILE*)>& write) {
    const int folder = openFolder(folderOf(path));
    if (folder < 0) return folderProblem(folderOf(path), errno, false);
    removeLeftoversOnce(folder);
    NewFile file;
    const int createError = createNewFile(folder, baseNameOf(path), file);
    ::close(folder);
    if (createError != 0) return folderProblem(folderOf(path), createError, true);
    // encode takes a nonzero errno for the cause of a failure, so a value left by an earlier call
    // must not reach it.
    errno = 0;
    const std::string cause = write(file.stream);
    // A cause from write means the new file is given up; only "" leads on to completeNewFile,
    // which can itself still fail.
    if (!cause.empty()) {
        abandonNewFile(file);
        return "cannot write " + path + ": " + cause;
    }
    if (const int error = completeNewFile(file))
        return "cannot write " + path + ": " + dos::reasonOfErrno(error);
    return {};
}

} // namespace

bool isPngName(const std::string& path) {
    // The length is tested first, since size() - 4 would wrap round for a shorter path. ".png"
    // alone passes.
    return path.size() >= 4 && equalsIgnoringAsciiCase(path.substr(path.size() - 4), ".png");
}

bool writePng(const std::string& path, const ScreenPixels& pixels, std::string& error,
              const PictureSize& size) {
    // Loading comes before writeWhole, so without libpng the folder is not touched.
    if (!loadPngLibrary()) {
        error = missingLibraryText(path);
        return false;
    }
    error = writeWhole(path, [&](std::FILE* stream) { return writeStream(stream, pixels, size); });
    return error.empty();
}

bool canWritePicture(const std::string& path, std::string& error) {
    struct stat info {};
    // A path that does not exist yet is fine, so a failing stat is no error here. Something there
    // that is no regular file, such as a folder or /dev/null, is refused.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    const int folder = openFolder(folderOf(path));
    NewFile file;
    // Goes through the creation itself rather than reading permission bits, then abandons the
    // file. The folder's sign is used again below to tell which of the two steps failed.
    const int problem = folder < 0 ? errno : createNewFile(folder, baseNameOf(path), file);
    if (folder >= 0) ::close(folder);
    if (problem != 0) {
        error = folderProblem(folderOf(path), problem, folder >= 0);
        return false;
    }
    abandonNewFile(file);
    return true;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
    error = writeWhole(path, [&](std::FILE* stream) {
        // Empty text counts as written, 0 bytes of 0.
        const bool isWritten = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        return isWritten ? std::string() : dos::reasonOfErrno(errno);
    });
    return error.empty();
}

} // namespace platform
