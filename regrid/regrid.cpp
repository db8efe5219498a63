#include "regrid/regrid.h"

#include <string>

#include "common/abend.h"
#include "common/mapfile.h"
#include "ega/ega.h"
#include "ega/pointer.h"
#include "platform/pc.h"

namespace regrid {

RegridState regridState;

void resetRegrid() {
    regridState = RegridState{};
}

namespace {

void report(std::string_view line) {
    std::string text(line);
    text += '\n';
    dos::writeStandardOutput(text);
}

void writeUsage() {
    report("REGRID [input file spec] [output file spec]");
    report(" Converts maps files from old EGA/VGA QUIVENAL format to new format");
    report(" [input file spec] may contain wild cards");
    report(" [output file spec] must be in the form [path]*.[ext] if the");
    report("    input file spec contains wild cards");
}

[[noreturn]] void endWithUsage(std::string_view reason1, std::string_view reason2) {
    writeUsage();
    if (!reason1.empty()) report(reason1);
    if (!reason2.empty()) report(reason2);
    report(" ");
    common::restorePreviousExitHandler();
    dos::halt(1);
}

bool isPathEnd(char c) {
    return c == '\\' || c == ':' || c == '/';
}

char toCapital(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The name the host file system stores: as DOS does, a name ending in "." loses the dot.
std::string storedName(const std::string& spec) {
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < spec.size(); ++i)
        if (isPathEnd(spec[i])) nameStart = i + 1;
    const std::string_view name = std::string_view(spec).substr(nameStart);
    const bool isAllDots = name.find_first_not_of('.') == std::string_view::npos;
    if (name.empty() || isAllDots || name.back() != '.') return spec;
    return spec.substr(0, spec.size() - 1);
}

void convertEntry(const dos::SearchEntry& entry) {
    RegridState& s = regridState;
    s.inputSpec = s.inputPath + entry.name;
    if (s.wildInput) s.outputSpec = wildOutputName(entry.name, s.outputPath, s.outputExt);
    report("From " + s.inputSpec);
    report("To   " + s.outputSpec);
    const int longestBlock = convertMap(s.inputSpec, s.outputSpec);
    if (longestBlock > MaxStagedBlockLength)
        report(" Note: a plane block of " + std::to_string(longestBlock) +
               " bytes, over 32767: loaders with a 32 KB staging window cannot read it");
}

} // namespace

FileSpec splitSpec(std::string_view parameter) {
    FileSpec spec;
    spec.text = std::string(parameter.substr(0, MaxSpecLength));
    for (char& c : spec.text) c = toCapital(c);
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
    if (dot != std::string::npos && dot + 1 < spec.text.size())
        spec.ext = spec.text.substr(dot + 1);
    return spec;
}

bool hasWildCards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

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

int convertMap(const std::string& inputName, const std::string& outputName) {
    RegridState& s = regridState;
    ega::enterGraphics();
    dos::File input;
    dos::openOrFail(input, inputName, dos::FileMode::readRecords);
    mapfile::MapHeader header;
    mapfile::readMapPlanes(input, header, true);
    dos::closeFile(input);

    mapfile::normaliseHeader(header);
    s.inputFormat = formatOfMarker(mapfile::headerField(header, mapfile::MarkerField));
    s.outputFormat = s.inputFormat == QuivenalNFormat ? QuivenalNFormat : Quivenal1Format;
    if (s.inputFormat == Quivenal0Format) {
        ega::recolourPage(6, 3);
        ega::recolourPage(4, 0);
        mapfile::setHeaderField(header, mapfile::MarkerField, "!1");
    }

    dos::File output;
    dos::createOrFail(output, storedName(outputName));
    const int longestBlock = mapfile::writeMapPlanes(output);
    dos::writeRecords(output, header.bytes.data(), 1);
    dos::closeFile(output);
    ega::leaveGraphics();
    return longestBlock;
}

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

    dos::Search search;
    dos::SearchEntry entry;
    int result = dos::findFirst(search, s.inputSpec, dos::AnyFileAttributes, entry);
    while (result == 0) {
        convertEntry(entry);
        result = dos::findNext(search, entry);
    }
    common::restorePreviousExitHandler();
}

} // namespace regrid
