// REGRID, the map converter: its two file patterns (input and output), the report it writes to
// standard output, and the pass over the matching files that decodes each map into page 0, cleans
// its header, recolours maps of the old convention and writes them out again.
#pragma once

#include <string>
#include <string_view>

namespace regrid {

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
    // The parameters as typed: files are looked up in this spelling first.
    std::string typedInputSpec, typedOutputSpec;
    std::string typedInputPath, typedOutputPath, typedOutputExt;
    bool wildInput = false;
    int inputFormat = FromFileFormat;
    int outputFormat = FromFileFormat;
};

extern RegridState regridState;

void resetRegrid();

// A parameter as the converter takes it: whole, in capitals, with its path and extension;
// and the same parts as typed.
struct FileSpec {
    std::string text, path, ext;
    std::string typed, typedPath, typedExt;
};
FileSpec splitSpec(std::string_view parameter);

bool hasWildCards(std::string_view text);

// The output name for an input found by a wild-card search: the output path, the entry's
// name up to and including its first "." (or the name and a "."), and the output extension.
std::string wildOutputName(std::string_view entryName, std::string_view outputPath,
                           std::string_view outputExt);

// The kind a normalised marker names: "!1", "!N", or else "Quivenal 0".
int formatOfMarker(std::string_view marker);

// One map, host file to the entry outputLeaf of the folder outputFolder (named outputHost in
// messages): decoded into page 0 and checked as the clock's loader reads
// it, its header normalised, recoloured when it is of the old kind, and written (a replaced
// file is put in place only when complete). Sets the formats in regridState; returns the
// longest plane block written. A failure is a dos::RunError whose text names the file and the
// cause: 100 for an input that is not a map (its planes end early, or its bounds make no map).
int convertMap(const std::string& inputHost, int outputFolder, const std::string& outputLeaf,
               const std::string& outputHost);

// The whole run on dos::paramStr(1..paramCount()): the report, the plan of every input and
// output, and the conversions. Ends through dos::halt with 1 for the usage text and for a plan
// in which two maps would meet in one file (nothing written; each named on standard error).
void runRegrid();

} // namespace regrid
