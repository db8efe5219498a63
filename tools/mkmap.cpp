// mkmap: draws a map file from Natural Earth TopoJSON with the EGA library: ocean, land,
// lakes, rivers if asked, coastlines and lake shores, borders between states if asked and
// between countries; then writes it with the map file encoder, bounds and title in the header.
// Nothing is written unless the whole map is.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "common/mapfile.h"
#include "ega/draw.h"
#include "ega/ega.h"
#include "pc/adapter.h"
#include "pc/exitchain.h"
#include "pc/files.h"
#include "tools/mkmap_geo.h"
#include "tools/mkmap_preview.h"

namespace {

constexpr int BadInputExit = 2;
constexpr int WriteFailedExit = 1;

constexpr std::size_t TitleFieldCount = 3;
// The title lies in three header fields of seven characters each, so 3 * 7 = 21 is all that
// headerOf can store.
constexpr std::size_t MaxTitleLength = TitleFieldCount * 7;
constexpr std::size_t MaxBoundLength = 7;

constexpr const char* Usage =
    "usage: mkmap [options] NORTH SOUTH WEST EAST\n"
    "Draws a 640 x 350 map file of the area between the given latitudes and longitudes\n"
    "(degrees; north and east positive; EAST above 180 for a map across the 180th meridian,\n"
    "WEST from -180 to below 180) from a Natural Earth TopoJSON file.\n"
    "\n"
    "  --source=PATH       the TopoJSON file, or a folder holding world_<detail>.json\n"
    "  --detail=50m|110m   the detail level read from a folder (default 50m)\n"
    "  --title=TEXT        the map's title, at most 21 printable characters\n"
    "  --output=FILE       the map file to write (for example Map12.EGA)\n"
    "  --preview=FILE.png  also write a picture of the map in daylight colours\n"
    "  --min-lake=PIXELS   leave out lakes smaller than this on the map (default 3)\n"
    "  --rivers            draw the rivers, in the ocean's colour\n"
    "  --states            draw the borders of states and provinces (where the source has them)\n"
    "  --no-borders        leave out the borders between countries\n"
    "  --help              this text\n"
    "\n"
    "Exit codes: 0 written, 1 the output could not be written, 2 bad arguments or source.\n";

// Holds the parsed command line. After checkBounds, bounds and boundText agree: the map is drawn
// from the numbers and the header gets the texts, so neither may be changed alone.
struct Options {
    mkmap::MapBounds bounds;
    // In the order north, south, west, east, which headerOf relies on when it numbers the header
    // fields.
    std::string boundText[4];
    std::string source;
    std::string detail = "50m";
    std::string title;
    std::string output;
    std::string preview;
    double minLakePixels = 3;
    bool borders = true;
    bool rivers = false;
    bool states = false;
};

struct UsageError {
    std::string message;
};

// The shortest decimal text of at most 7 characters that is nearest to the value.
std::string boundTextOf(double value) {
    // Starts with six decimals and drops one at a time until the text fits, so as much precision
    // as possible is kept: -122.419416 is too long down to -122.419 (8 characters) and comes back
    // as -122.42.
    for (int decimals = 6; decimals >= 0; --decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        std::string s = text;
        // Zeros are stripped only after a decimal point. With no decimals left, 123450.4 prints as
        // 123450, and its last zero is part of the number.
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
        // A tiny negative value such as -0.0000001 prints as -0.000000 and is stripped to -0.
        if (s == "-0") s = "0";
        if (s.size() <= MaxBoundLength) return s;
    }
    // Reached when even the whole number needs more than seven characters; checkBounds turns the
    // empty text into a usage error.
    return {};
}

constexpr const char* BoundNames[4] = {"NORTH", "SOUTH", "WEST", "EAST"};

void checkBounds(Options& o) {
    // Pointers, so that the loop can write the rounded values back into o.bounds. The order must
    // match BoundNames and boundText.
    double* const values[4] = {&o.bounds.north, &o.bounds.south, &o.bounds.west, &o.bounds.east};
    for (int i = 0; i < 4; ++i) {
        // The header holds each bound as text of at most 7 characters; the map is drawn for
        // the bounds as the programs will read them back.
        o.boundText[i] = boundTextOf(*values[i]);
        if (o.boundText[i].empty()) throw UsageError{"a bound does not fit in 7 characters"};
        const double given = *values[i];
        *values[i] = textToReal(o.boundText[i]).value_or(given);
        // Rounding is only reported, not refused: -122.419416 goes on as -122.42 with a note on
        // stderr.
        if (*values[i] != given)
            std::fprintf(stderr, "mkmap: %s is written as %s\n", BoundNames[i],
                         o.boundText[i].c_str());
    }
    // The range checks come after the rounding and see the rounded values. WEST 100.12341 and EAST
    // 100.12344 both become 100.123 and are refused as an empty map.
    const mkmap::MapBounds& b = o.bounds;
    if (b.north > 90 || b.south < -90) throw UsageError{"latitudes must lie between -90 and 90"};
    if (b.north <= b.south)
        throw UsageError{"NORTH must be above SOUTH (the map would be empty or upside down)"};
    if (b.west < -180 || b.west >= 180)
        throw UsageError{"WEST must be at least -180 and below 180"};
    if (b.east <= b.west)
        throw UsageError{"EAST must be above WEST (the map would be empty or mirrored); "
                         "a map across the 180th meridian has EAST above 180"};
    // EAST has no limit of its own; it follows from WEST and this width. WEST 170 with EAST 190 is
    // a map 20 degrees wide, and exactly 360 is still allowed.
    if (b.east - b.west > 360) throw UsageError{"a map covers at most 360 degrees of longitude"};
}

void checkTitle(const std::string& title) {
    if (title.size() > MaxTitleLength) throw UsageError{"the title has more than 21 characters"};
    // Bytes of non-ASCII characters fail whether char is signed (they are negative) or unsigned
    // (they are above 126).
    for (const char c : title)
        if (c < 32 || c > 126) throw UsageError{"the title may hold printable ASCII only"};
}

// Accepts both --name=value and --name value. The second form advances i, the caller's loop index,
// so that the value is not parsed again as an argument of its own; it is taken even if it starts
// with a dash.
std::string takeValue(int& i, int argc, char** argv, std::string_view arg, std::string_view name) {
    if (arg.size() > name.size() && arg[name.size()] == '=')
        return std::string(arg.substr(name.size() + 1));
    if (i + 1 >= argc) throw UsageError{std::string(name) + " needs a value"};
    return argv[++i];
}

// The name must be the whole argument or be followed by an equals sign, so --detailed does not
// pass for --detail.
bool isOption(std::string_view arg, std::string_view name) {
    return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
                           arg[name.size()] == '=');
}

// Returns false after --help.
bool parseArguments(int argc, char** argv, Options& o) {
    // Bounds are recognised by position among the numbers and may stand between options. A
    // negative one such as -122.4 matches no option name and so reaches the number test.
    std::vector<double> numbers;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return false;
        if (isOption(arg, "--source"))
            o.source = takeValue(i, argc, argv, arg, "--source");
        else if (isOption(arg, "--detail"))
            o.detail = takeValue(i, argc, argv, arg, "--detail");
        else if (isOption(arg, "--title"))
            o.title = takeValue(i, argc, argv, arg, "--title");
        else if (isOption(arg, "--output"))
            o.output = takeValue(i, argc, argv, arg, "--output");
        else if (isOption(arg, "--preview"))
            o.preview = takeValue(i, argc, argv, arg, "--preview");
        else if (isOption(arg, "--min-lake")) {
            const auto pixels = textToReal(takeValue(i, argc, argv, arg, "--min-lake"));
            if (!pixels || *pixels < 0) throw UsageError{"--min-lake needs a number of pixels"};
            o.minLakePixels = *pixels;
        } else if (arg == "--no-borders")
            o.borders = false;
        else if (arg == "--rivers")
            o.rivers = true;
        else if (arg == "--states")
            o.states = true;
        else if (const std::optional<double> number = textToReal(arg))
            numbers.push_back(*number);
        else
            throw UsageError{"unknown argument \"" + std::string(arg) + "\""};
    }
    if (numbers.size() != 4) throw UsageError{"give the four bounds NORTH SOUTH WEST EAST"};
    o.bounds = {numbers[0], numbers[1], numbers[2], numbers[3]};
    // Runs once all arguments are read, since it compares the bounds with each other and may round
    // them.
    checkBounds(o);
    checkTitle(o.title);
    if (o.source.empty()) throw UsageError{"--source is missing"};
    if (o.output.empty()) throw UsageError{"--output is missing"};
    if (o.detail != "50m" && o.detail != "110m") throw UsageError{"--detail is 50m or 110m"};
    return true;
}

std::string sourceFile(const Options& o) {
    // With an error code, is_directory returns false instead of throwing. A path that does not
    // exist is then returned unchanged, and reading it reports the failure.
    std::error_code ec;
    if (std::filesystem::is_directory(o.source, ec))
        return (std::filesystem::path(o.source) / ("world_" + o.detail + ".json")).string();
    return o.source;
}

// Draws in whatever colour the last setDrawingState chose, as drawSegments does, so the caller
// sets that first.
void fillSpans(const std::vector<mkmap::Span>& spans) {
    for (const mkmap::Span& s : spans) ega::fillSpan(s.x1, s.y, s.x2);
}

void drawSegments(const std::vector<mkmap::Segment>& segments) {
    for (const mkmap::Segment& s : segments) ega::drawLine(s.x1, s.y1, s.x2, s.y2);
}

// Paints from back to front, each layer replacing the pixels beneath it, so the order of the steps
// decides what stays visible. The result is left on page 0, where writeMapFile and writePreview
// pick it up.
void drawMap(const mkmap::MapLayers& layers, const mkmap::Projection& p, const Options& o) {
    adapter::resetCard();
    ega::resetEga();
    ega::enterGraphics();
    // 15 has one bit set for each of the four planes, which together hold a pixel's colour index.
    ega::egaState.planeMask = 15;
    ega::fillPage(ega::Page0Address, mapfile::OceanColour, 0x0F);

    ega::setDrawingState(ega::ReplaceFunction, mapfile::LandColour);
    // Holes are missing from the spans, so the ocean colour stays visible in them.
    for (const mkmap::GeoPolygon& polygon : layers.land) fillSpans(mkmap::polygonSpans(p, polygon));

    // Chosen once, so that the fill and the shores below use the same lakes. The pointers refer
    // into layers, which must outlive them. With the default of 3, a lake 2.9 pixels across is
    // left out.
    std::vector<const mkmap::GeoPolygon*> lakes;
    for (const mkmap::GeoPolygon& lake : layers.lakes)
        if (mkmap::polygonPixelSize(p, lake) >= o.minLakePixels) lakes.push_back(&lake);
    ega::setDrawingState(ega::ReplaceFunction, mapfile::OceanColour);
    for (const mkmap::GeoPolygon* lake : lakes) fillSpans(mkmap::polygonSpans(p, *lake));

    // Rivers rely on the ocean colour set for the lakes above. Coastlines follow, so they cover
    // the river mouths.
    if (o.rivers)
        for (const mkmap::GeoLine& line : layers.rivers)
            drawSegments(mkmap::lineSegments(p, line, false));

    ega::setDrawingState(ega::ReplaceFunction, mapfile::CoastColour);
    for (const mkmap::GeoLine& line : layers.coastlines)
        drawSegments(mkmap::lineSegments(p, line, false));
    // Lake rings are drawn closed, joining the last point to the first, and include the holes, so
    // islands in a lake get a shore too.
    for (const mkmap::GeoPolygon* lake : lakes)
        for (const mkmap::GeoLine& ring : lake->rings)
            drawSegments(mkmap::lineSegments(p, ring, true));

    if (o.borders || o.states) ega::setDrawingState(ega::ReplaceFunction, mapfile::BoundaryColour);
    if (o.states)
        for (const mkmap::GeoLine& line : layers.stateBorders)
            drawSegments(mkmap::lineSegments(p, line, false));
    if (o.borders) {
        for (const mkmap::GeoLine& line : layers.borders)
            drawSegments(mkmap::lineSegments(p, line, false));
    }
}

mapfile::MapHeader headerOf(const Options& o) {
    mapfile::MapHeader header;
    // Fields 1 to 4 take the very texts that the projection's bounds were read back from.
    for (int i = 0; i < 4; ++i) mapfile::setHeaderField(header, 1 + i, o.boundText[i]);
    mapfile::setHeaderField(header, mapfile::MarkerField, "!1");
    for (std::size_t piece = 0; piece < TitleFieldCount; ++piece) {
        const std::size_t from = piece * 7;
        // The test is needed because substr throws when it starts beyond the end. A title of ten
        // characters gives pieces of 7, 3 and 0 characters.
        const std::string part = from < o.title.size() ? o.title.substr(from, 7) : std::string();
        mapfile::setHeaderField(header, 13 + static_cast<int>(piece), part);
    }
    return header;
}

// Writes the planes of page 0 and the header; the file appears only when all of it is written.
void writeMapFile(const Options& o) {
    dos::File file;
    // Stands outside the try block: when creating fails, there is no open file to abandon.
    if (const int code = dos::createForWriting(file, o.output))
        throw dos::RunError(code, "cannot create " + o.output);
    try {
        const int largestBlock = mapfile::writeMapPlanes(file);
        // The largest block is known only after the planes are written, so the limit is checked
        // afterwards and the throw makes the handler below abandon the file.
        if (largestBlock > mapfile::MaxStagedBlockBytes)
            throw dos::RunError(dos::DiskWriteError,
                                "a plane codes to more than " +
                                    std::to_string(mapfile::MaxStagedBlockBytes) + " bytes");
        const mapfile::MapHeader header = headerOf(o);
        dos::writeRecords(file, header.bytes.data(), 1);
        // Closing belongs inside the try block, so that a failure here also abandons the file.
        dos::closeFile(file);
    } catch (...) {
        dos::abandonFile(file);
        // Rethrows the same exception, so main still sees a RunError with its code.
        throw;
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        if (!parseArguments(argc, argv, options)) {
            std::fputs(Usage, stdout);
            return 0;
        }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "mkmap: %s\n(mkmap --help shows the usage)\n", e.message.c_str());
        return BadInputExit;
    }
    mkmap::MapLayers layers;
    try {
        // The source is read before any output is created, so a bad one leaves no file behind.
        layers = mkmap::readTopologyFile(sourceFile(options));
    } catch (const mkmap::SourceError& e) {
        std::fprintf(stderr, "mkmap: %s\n", e.message.c_str());
        return BadInputExit;
    }
    // Files are written where they are named; the data path only serves reading.
    dos::setDataPath({});
    try {
        drawMap(layers, mkmap::makeProjection(options.bounds), options);
        writeMapFile(options);
        // Comes last and reads the page that drawMap left. If only the preview fails, the exit
        // code is 1 although the map file is already complete.
        if (!options.preview.empty()) mkmap::writePreview(options.preview);
    } catch (const dos::RunError& e) {
        std::fprintf(stderr, "mkmap: %s (error %d)\n", e.what(), e.dosCode);
        return WriteFailedExit;
    } catch (const mkmap::PreviewError& e) {
        std::fprintf(stderr, "mkmap: %s\n", e.message.c_str());
        return WriteFailedExit;
    }
    return 0;
}
