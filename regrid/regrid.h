// REGRID, the map converter: its two file patterns (input and output), the report it writes to
// standard output, and the pass over the matching files that decodes each map into page 0, cleans
// its header, recolours maps of the old convention and writes them out again.
#pragma once

#include <string>
#include <string_view>

namespace regrid {

constexpr std::size_t MaxSpecLength = 80;

// Indexes into formatNames.
constexpr int PcPaintFormat = 0;
constexpr int Quivenal0Format = 1;
constexpr int Quivenal1Format = 2;
constexpr int QuivenalNFormat = 3;
constexpr int FromFileFormat = 4;
constexpr const char* formatNames[] = {"PC-Paint", "Quivenal 0", "Quivenal 1", "Quivenal N",
                                       "Quivenal"};

// A plane block longer than this does not fit the loader's staging window on old adapters.
constexpr int MaxStagedBlockLength = 32767;

struct RegridState {
    std::string inputSpec, outputSpec; // in capitals; then each input's and output's name
    std::string inputPath, outputPath; // up to and including the last "\", ":" or "/"
    std::string inputExt, outputExt;   // after the last "." of the name part
    bool wildInput = false;
    int inputFormat = FromFileFormat;
    int outputFormat = FromFileFormat;
};

extern RegridState regridState;

void resetRegrid();

// A parameter as the converter takes it: cut to 80 characters, in capitals, with its path and
// extension.
struct FileSpec {
    std::string text, path, ext;
};
FileSpec splitSpec(std::string_view parameter);

bool hasWildCards(std::string_view text);

// The output name for an input found by a wild-card search: the output path, the entry's
// name up to and including its first "." (or the name and a "."), and the output extension.
std::string wildOutputName(std::string_view entryName, std::string_view outputPath,
                           std::string_view outputExt);

// The kind a normalised marker names: "!1", "!N", or else "Quivenal 0".
int formatOfMarker(std::string_view marker);

// One map: decoded into page 0, its header normalised, recoloured when it is of the old kind,
// written under outputName (a replaced file is put in place only when complete). Sets the
// formats in regridState; returns the longest plane block written.
int convertMap(const std::string& inputName, const std::string& outputName);

// The whole run on dos::paramStr(1..paramCount()); ends through dos::halt for the usage text.
void runRegrid();

} // namespace regrid
