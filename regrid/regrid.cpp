/*
 * Reads two file specs from the command line, has every conversion planned and checked, then
 * converts the maps one at a time. The specs are kept in regridState, which planRun reads and
 * convertPlanned later updates for the report, so they and wildInput must be set before planning.
 * A picture travels through the display: readInput decodes it into page 0, convertMap recolours it
 * there if its marker calls for it, and writeOutput encodes the planes again and adds the header.
 * Failures travel up as dos::RunError to runRegrid, which notes the cause and rethrows.
 */
#include "regrid/regrid.h"

#include <string>

#include "base/ascii.h"
#include "common/abend.h"
#include "common/mapfile.h"
#include "ega/ega.h"
#include "ega/pointer.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"
#include "regrid/plan.h"

namespace regrid {

RegridState regridState;

void resetRegrid() {
    regridState = RegridState{};
}

namespace {

// One line of the report; a name's control characters (a newline among them) show as \xNN,
// so each entry stays one line and nothing reaches the terminal raw.
void report(std::string_view line) {
    // The line's own newline is added after the escaping, or it would show as an escape too.
    dos::writeStandardOutput(escapedControls(line) + '\n');
}

void writeUsage() {
    report("REGRID [input file spec] [output file spec]");
    report(" Converts maps files from old EGA/VGA QUIVENAL format to new format");
    report(" [input file spec] may contain wild cards");
    report(" [output file spec] must be in the form [path]*.[ext] if the");
    report("    input file spec contains wild cards");
}

// An empty reason prints nothing, so a call with two empty ones gives the usage text alone. The
// exit handler installed by runRegrid is taken out before the halt with code 1.
[[noreturn]] void endWithUsage(std::string_view reason1, std::string_view reason2) {
    writeUsage();
    if (!reason1.empty()) report(reason1);
    if (!reason2.empty()) report(reason2);
    report(" ");
    common::restorePreviousExitHandler();
    dos::halt(1);
}

// A colon ends a path here too, so "C:MAP*.EGA" splits into the path "C:" and the name "MAP*.EGA".
bool isPathEnd(char c) {
    return c == '\\' || c == ':' || c == '/';
}

// Two maps would meet in one file: each meeting is named and nothing is written.
[[noreturn]] void endWithConflicts(const std::vector<Conflict>& conflicts) {
    for (const Conflict& conflict : conflicts) warn(conflict.file, conflict.message);
    warn("regrid", "two maps would meet in one file, so nothing was converted");
    common::restorePreviousExitHandler();
    dos::halt(1);
}

void convertPlanned(const PlannedMap& map) {
    RegridState& s = regridState;
    // Overwriting the spec is harmless by now: the plan is complete and wildInput was worked out
    // from the spec as given.
    s.inputSpec = map.inputName;
    if (s.wildInput) s.outputSpec = map.outputName;
    report("From " + s.inputSpec);
    report("To   " + s.outputSpec);
    const int longestBlock =
        convertMap(map.inputHost, map.outputFolder, map.outputLeaf, map.outputHost);
    // This is a warning, not an error: the output has already been written and closed, and it
    // stays.
    if (longestBlock > MaxStagedBlockLength)
        warn(map.outputHost, "a plane block of " + std::to_string(longestBlock) +
                                 " bytes, over 32767: loaders with a 32 KB staging window "
                                 "cannot read it");
}

// Decodes the map into page 0 as the clock's loader does; a file that does not hold one is
// run-time error 100, named.
void readInput(const std::string& inputHost, mapfile::MapHeader& header) {
    dos::File input;
    if (const int code = dos::openHostFile(input, inputHost, dos::FileMode::readRecords))
        throw dos::RunError(code, inputHost + ": " + dos::lastOpenFailure());
    try {
        // The check comes before the decoding, so a file with a fault never reaches page 0. Its
        // error is thrown inside the try, so the handler below abandons the file for this case as
        // well.
        if (const std::string damage = mapfile::mapFault(input); !damage.empty())
            throw dos::RunError(dos::DiskReadError, inputHost + ": not a map: " + damage);
        mapfile::readMapPlanes(input, header, true);
    } catch (const dos::RunError&) {
        dos::abandonFile(input);
        throw;
    }
    dos::closeFile(input);
}

void writeOutput(int outputFolder, const std::string& outputLeaf, const std::string& outputHost,
                 const mapfile::MapHeader& header, int& longest) {
    dos::File output;
    if (const int code = dos::createFileIn(output, outputFolder, outputLeaf, outputHost))
        throw dos::RunError(code, outputHost + ": " + dos::lastOpenFailure());
    try {
        longest = mapfile::writeMapPlanes(output);
        // The header goes last because readers look for it in the file's last record.
        dos::writeRecords(output, header.bytes.data(), 1);
        // Closing belongs inside the try: an error reported only at the close also abandons the
        // output instead of passing for a finished map.
        dos::closeFile(output);
    } catch (const dos::RunError&) {
        dos::abandonFile(output);
        throw;
    }
}

} // namespace

// Positions are found in the capitals copy and used on the typed text as well, which works because
// capitalising ASCII keeps the length. For "..\new\*.map" pathLength ends at 7 and dot at 8,
// giving the path "..\NEW\" and the extension "MAP", with "..\new\" and "map" as typed.
FileSpec splitSpec(std::string_view parameter) {
    FileSpec spec;
    spec.typed = std::string(parameter);
    spec.text = asciiUpperCopy(spec.typed);
    std::size_t pathLength = 0, dot = std::string::npos;
    for (std::size_t i = 0; i < spec.text.size(); ++i) {
        if (isPathEnd(spec.text[i])) {
            pathLength = i + 1;
            // A dot in a directory name ("..\NEW\*") is not the extension's.
            dot = std::string::npos;
        } else if (spec.text[i] == '.') {
            dot = i;
        }
    }
    spec.path = spec.text.substr(0, pathLength);
    spec.typedPath = spec.typed.substr(0, pathLength);
    // A spec that ends in its dot, or has none after the path, leaves both extensions empty.
    if (dot != std::string::npos && dot + 1 < spec.text.size()) {
        spec.ext = spec.text.substr(dot + 1);
        spec.typedExt = spec.typed.substr(dot + 1);
    }
    return spec;
}

bool hasWildCards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Only the path and extension of the output spec count, not its name part: "MAP12.EGA" with "NEW/"
// and "MAP" gives "NEW/MAP12.MAP". The entry is cut at its first dot, so "A.B.EGA" and "A.C.EGA"
// both become "A.MAP", which planRun then lists as a conflict.
std::string wildOutputName(std::string_view entryName, std::string_view outputPath,
                           std::string_view outputExt) {
    std::string name(outputPath);
    const std::size_t dot = entryName.find('.');
    if (dot != std::string_view::npos)
        name += entryName.substr(0, dot + 1);
    else
        name += std::string(entryName) + ".";
    return name + std::string(outputExt);
}

// Returns the length of the longest plane block written, which convertPlanned checks against the
// staging limit.
int convertMap(const std::string& inputHost, int outputFolder, const std::string& outputLeaf,
               const std::string& outputHost) {
    RegridState& s = regridState;
    ega::enterGraphics();
    mapfile::MapHeader header;
    readInput(inputHost, header);
    mapfile::normaliseHeader(header);

    s.inputFormat = formatOfMarker(mapfile::headerField(header, mapfile::MarkerField));
    s.outputFormat = s.inputFormat == QuivenalNFormat ? QuivenalNFormat : Quivenal1Format;
    if (s.inputFormat == Quivenal0Format) {
        ega::recolourPage(6, 3);
        ega::recolourPage(4, 0);
        // The new marker records that the colours are done: a second run over the output reads
        // "!1" and leaves the picture as it is.
        mapfile::setHeaderField(header, mapfile::MarkerField, "!1");
    }
    int longestBlock = 0;
    writeOutput(outputFolder, outputLeaf, outputHost, header, longestBlock);
    ega::leaveGraphics();
    return longestBlock;
}

// Any marker other than these two, a blank one included, counts as the old format, so such a map
// is recoloured.
int formatOfMarker(std::string_view marker) {
    if (marker == "!1") return Quivenal1Format;
    if (marker == "!N") return QuivenalNFormat;
    return Quivenal0Format;
}

void runRegrid() {
    common::installAbnormalEnd(common::ProgramName::regrid);
    ega::initPointer();
    // Only the files the user names are read: never a bundled map found on the data path.
    dos::setDataPath({});

    const int parameterCount = dos::paramCount();
    if (parameterCount < 2) endWithUsage({}, {});
    if (parameterCount > 2)
        endWithUsage(" More than two parameters: quote wild cards, so that the shell passes",
                     " them on as typed, as in  REGRID \"MAP*.EGA\" \"NEW/*.MAP\"");

    RegridState& s = regridState;
    const FileSpec input = splitSpec(dos::paramStr(1)), output = splitSpec(dos::paramStr(2));
    s.inputSpec = input.text;
    s.inputPath = input.path;
    s.inputExt = input.ext;
    s.outputSpec = output.text;
    s.outputPath = output.path;
    s.outputExt = output.ext;
    s.typedInputSpec = input.typed;
    s.typedInputPath = input.typedPath;
    s.typedOutputSpec = output.typed;
    s.typedOutputPath = output.typedPath;
    s.typedOutputExt = output.typedExt;
    // These values serve the report below; convertMap sets both formats afresh from each file's
    // marker.
    s.inputFormat = s.outputFormat = FromFileFormat;
    if (s.outputFormat == FromFileFormat) s.outputFormat = Quivenal1Format;

    report("Input Spec =" + s.inputSpec);
    report("Output Spec=" + s.outputSpec);
    report("Output Path=" + s.outputPath);
    report("Output Ext =" + s.outputExt);
    report(std::string("Input Fmt  =") + formatNames[s.inputFormat]);
    report(std::string("Output Fmt =") + formatNames[s.outputFormat]);

    s.wildInput = hasWildCards(s.inputSpec);
    // Every input would otherwise be written under its own name, over itself.
    if (s.wildInput && !hasWildCards(std::string_view(s.outputSpec).substr(s.outputPath.size())))
        endWithUsage(" The input spec holds wild cards but the output spec does not:",
                     " nothing was converted");
    ega::setDefaults();

    // Every input and output is known and checked before the first file is written.
    try {
        // The plan must outlive the loop: its destructor closes the folder descriptors that
        // convertMap writes through.
        const RunPlan plan = planRun(s);
        if (!plan.conflicts.empty()) endWithConflicts(plan.conflicts);
        // Each output folder is visited once, however many maps go there, and a run stopped by
        // conflicts does not get this far.
        for (const auto& [path, folder] : plan.folders.byPath) platform::removeLeftovers(folder);
        if (plan.maps.empty()) warn(s.typedInputSpec, "no file matches, so nothing was converted");
        for (const PlannedMap& map : plan.maps) convertPlanned(map);
    } catch (const dos::RunError& error) {
        // The cause is noted while the handler is still installed, since the rethrow skips the
        // restore below. Maps converted before the failure stay converted, and the later ones are
        // not started.
        common::setAbnormalEndCause(error.what());
        throw;
    }
    common::restorePreviousExitHandler();
}

} // namespace regrid
