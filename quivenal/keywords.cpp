#include "quivenal/keywords.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/numbers.h"
#include "common/cp437.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "host/options.h"
#include "pc/diagnostics.h"
#include "pc/files.h"
#include "pc/pc.h"
#include "quivenal/ephemeris.h"
#include "quivenal/fields.h"
#include "quivenal/help.h"
#include "quivenal/layers.h"
#include "quivenal/maploader.h"
#include "quivenal/moon.h"
#include "quivenal/moonscreen.h"
#include "quivenal/palette.h"
#include "quivenal/places.h"
#include "quivenal/state.h"
#include "quivenal/zones.h"

namespace quivenal {

std::string keywordSource;
std::string keywordProblem;
bool isCheckingOnly = false;

namespace {

constexpr std::size_t ConfigLineLength = 100; // characters of a quconfig.dat line looked at
constexpr std::size_t MinConfigKeyword = 3;   // shorter lines of quconfig.dat are ignored

// The keyword being applied (paramBuffer) as the text of our glyphs.
ega::GlyphText paramGlyphs;
constexpr double DefaultLineSpacingDeg = 20;
constexpr double MinLineSpacingDeg = 1;
constexpr std::size_t ColourArgumentLength = 5; // nxxyy, the last characters of COL...
constexpr int FeatureCount = 8;

std::string upperCaseCopy(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// A 16-bit integer argument, as the settings and date fields hold them.
std::optional<int16_t> textToShort(std::string_view text) {
    const auto value = textToInteger(text);
    if (!value || *value < INT16_MIN || *value > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(*value);
}

// A warning about the keyword being applied; the built-in keyword is never reported.
void note(const std::string& message) {
    if (keywordSource.empty()) return;
    warn(keywordSource, message);
    if (keywordProblem.empty()) keywordProblem = message;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

void recomputeKeepVideoMemory() {
    ega::egaState.keepVideoMemory = settings.hideChanges && !settings.ps2Workaround;
}

// --- the effects of the keywords; each gets the upper-case text and the part after the name

void applyNorm(std::string_view, std::string_view) {
    settings.shadeShift = 0;
    settings.screenMode = NormMode;
}
void applyRev(std::string_view, std::string_view) {
    settings.shadeShift = 180;
    settings.screenMode = RevMode;
}
void applyLight(std::string_view, std::string_view) {
    settings.screenMode = LightMode;
}
void applyDark(std::string_view, std::string_view) {
    settings.screenMode = DarkMode;
}
void applyHelp(std::string_view, std::string_view) {
    if (isCheckingOnly) return;
    showHelp(false);
}

// Says when the map chosen will not be shown: the loader then shows the ocean alone.
void noteMissingMap(int number) {
    if (number == 0 || keywordSource.empty()) return;
    if (number < 0) {
        note(quoted(paramBuffer) + ": there is no map " + std::to_string(number) +
             ": no map shown");
        return;
    }
    dos::File file;
    const std::string name = mapFileName(number);
    if (dos::openForReading(file, name, dos::FileMode::readRecords) == 0) {
        dos::abandonFile(file);
        return;
    }
    std::string where = " here";
    if (dos::isDirectory(dos::userFolder()))
        where +=
            dos::dataPath().empty() ? " or in " + dos::userFolder() : ", in " + dos::userFolder();
    if (!dos::dataPath().empty()) where += " or in the data folder";
    note("no " + name + where + ": no map shown");
}

void applyMap(std::string_view, std::string_view argument) {
    const auto number = textToShort(argument);
    settings.mapNumber = number.value_or(0);
    if (!number && !argument.empty())
        note(quoted(paramBuffer) + ": " + quoted(paramBuffer.substr(3)) +
             " is not a map number: no map shown");
    noteMissingMap(settings.mapNumber);
}
void applyNoMap(std::string_view, std::string_view) {
    settings.mapNumber = 0;
}
void applyMainMap(std::string_view, std::string_view) {
    settings.mapNumber = settings.mainMapNumber;
}
void applyNoLine(std::string_view, std::string_view) {
    settings.showLines = false;
}
void applyShowLl(std::string_view, std::string_view) {
    settings.showLineNumbers = true;
}
void applyHideLl(std::string_view, std::string_view) {
    settings.showLineNumbers = false;
}
void applyShowCh(std::string_view, std::string_view) {
    settings.hideChanges = false;
}
void applyHideCh(std::string_view, std::string_view) {
    settings.hideChanges = true;
}
void applyPs2Bug(std::string_view, std::string_view) {
    settings.ps2Workaround = true;
}
void applyNoRam(std::string_view, std::string_view) {
    settings.useRam = false;
}
void applyShowMn(std::string_view, std::string_view) {
    settings.showMapName = true;
}
void applyHideMn(std::string_view, std::string_view) {
    settings.showMapName = false;
}
void applyFast(std::string_view, std::string_view) {
    settings.fastShading = true;
}
void applySlow(std::string_view, std::string_view) {
    settings.fastShading = false;
}

// A two-digit year: 45 and below are this century's, 46 to 99 the last one's.
uint16_t completeEquinoxYear(int16_t year) {
    if (year >= 100) return static_cast<uint16_t>(year);
    return static_cast<uint16_t>(year <= 45 ? 2000 + year : 1900 + year);
}

void applyEqui(std::string_view upper, std::string_view) {
    const SplitResult split = splitFields(upper);
    const auto field = [&split](int i) -> int16_t {
        return textToShort(split.fields[i]).value_or(0);
    };
    // An hour beyond a day's either way puts the equinox days off the date written.
    if (std::abs(field(5)) > MaxZoneOffsetHours) {
        note(quoted(paramBuffer) + ": hour " + quoted(split.fields[5]) +
             " is beyond 24 hours: ignored");
        return;
    }
    DateParts parts;
    parts.year = completeEquinoxYear(field(2));
    parts.month = static_cast<uint16_t>(field(3));
    parts.day = static_cast<uint16_t>(field(4));
    parts.hour = static_cast<uint16_t>(field(5));
    parts.minute = static_cast<uint16_t>(field(6));
    parts.second = static_cast<uint16_t>(field(7));
    addEquinoxPoint(parts);
}

// Zone definitions keep the case of their names, so they read the text as typed.
void applyZone(std::string_view, std::string_view) {
    defineZone(paramBuffer);
    // The definition's fields as defineZone reads them: its offsets read 0 when they are no
    // numbers.
    const SplitResult split = splitFields(paramBuffer);
    const auto noteOffset = [&split](int field) {
        const auto hours = textToReal(split.fields[field]);
        if (!hours)
            note(quoted(paramBuffer) + ": offset " + quoted(split.fields[field]) +
                 " is not a number of hours: 0 is used");
        else if (std::fabs(*hours) > MaxZoneOffsetHours)
            note(quoted(paramBuffer) + ": offset " + quoted(split.fields[field]) +
                 " is beyond 24 hours: 0 is used");
    };
    noteOffset(4);
    if (!split.fields[5].empty()) noteOffset(6);
}

void applyPcZone(std::string_view upper, std::string_view) {
    zones.pcZone = zones.zoneTable[findZone(upper)];
    if (!isZoneKnown(upper))
        note(quoted(paramBuffer) + ": no zone " + zoneKeyOf(upper) +
             " is defined: the PC clock runs in GMT");
}

std::string formatted(const char* format, double value) {
    char buffer[400]; // wide enough for the largest double in fixed notation
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Right-aligned in width columns; a longer text is written whole.
std::string rightAligned(std::string_view text, std::size_t width) {
    std::string field(width > text.size() ? width - text.size() : 0, ' ');
    return field.append(text);
}

void writeZoneLine(int number, const ZoneRule& zone) {
    console::writeLine(
        rightAligned(std::to_string(number), 4) + rightAligned(zone.key, 8) +
        rightAligned(zone.standardName, 8) + rightAligned(zone.daylightName, 8) +
        formatted("%10.3f", zone.standardOffset) + formatted("%10.3f", zone.daylightOffset) +
        formatted("%15.6f", zone.daylightStart) + formatted("%15.6f", zone.daylightEnd));
}

void applyShowZone(std::string_view, std::string_view) {
    if (isCheckingOnly) return;
    for (int i = 0; i <= zones.zoneCount; ++i) writeZoneLine(i, zones.zoneTable[i]);
    writeZoneLine(zones.zoneCount + 1, zones.pcZone);
    writeZoneLine(zones.zoneCount + 2, zones.homeZone);
}

void applyLine(std::string_view, std::string_view argument) {
    const auto number = textToReal(argument);
    double spacingDeg = number.value_or(DefaultLineSpacingDeg);
    if (!number && !argument.empty())
        note(quoted(paramBuffer) + ": " + quoted(paramBuffer.substr(4)) +
             " is not a number: lines every 20 degrees");
    if (spacingDeg < MinLineSpacingDeg) {
        note(quoted(paramBuffer) + ": below 1 degree: lines every 1 degree");
        spacingDeg = MinLineSpacingDeg;
    }
    settings.lineSpacing = spacingDeg;
    settings.showLines = true;
}

void applyNoCity(std::string_view, std::string_view) {
    settings.showCities = false;
}
void applyCity(std::string_view, std::string_view) {
    settings.showCities = true;
}
void applyNoMark(std::string_view, std::string_view) {
    settings.markCities = false;
}
void applyMark(std::string_view, std::string_view) {
    settings.markCities = true;
}
void applySound(std::string_view, std::string_view) {
    settings.quiet = false;
}
void applyQuiet(std::string_view, std::string_view) {
    settings.quiet = true;
}
void applyNoCopy(std::string_view, std::string_view) {
    settings.showNotice = false;
}
void applyNone(std::string_view, std::string_view) {
    settings.legendMode = NoLegend;
}
void applyTime(std::string_view, std::string_view) {
    settings.legendMode = TimeLegend;
}
void applyFull(std::string_view, std::string_view) {
    settings.legendMode = FullLegend;
}
void applySun(std::string_view, std::string_view) {
    settings.legendMode = SunLegend;
}
void applyColourSet(std::string_view, std::string_view) {
    if (isCheckingOnly) return;
    editColours();
}

// COLnxxyy: feature n gets dark colour xx and light colour yy, both decimal EGA codes. The
// number is read from the last five characters, so COLOR10263 is COL10263. A negative number
// names no feature and changes nothing.
void applyColour(std::string_view upper, std::string_view) {
    const std::size_t start =
        upper.size() > ColourArgumentLength ? upper.size() - ColourArgumentLength : 0;
    const auto value = textToInteger(upper.substr(start));
    const auto ignored = [] {
        note(quoted(paramBuffer) + ": not COLnxxyy with a feature n from 0 to 7: ignored");
    };
    if (!value || *value < 0) return ignored();
    const int32_t feature = *value / 10000;
    if (feature >= FeatureCount) return ignored();
    palette[feature] = static_cast<uint8_t>(*value % 10000 / 100);
    palette[feature + FeatureCount] = static_cast<uint8_t>(*value % 100);
}

// TZ: an entry that follows a zone of the system's time-zone database. The name keeps its
// case, so the text as typed is read. Keywords typed at the P prompt are the only ones applied
// once the display pages exist; there an unknown name is reported.
void applyTz(std::string_view, std::string_view) {
    if (defineTimeZone(paramBuffer)) return;
    if (state.page0Address.has_value()) console::writeLine("Unknown time zone: " + paramBuffer);
    note(quoted(paramBuffer) + ": no such zone in the time-zone database: ignored");
}

void applyPrecise(std::string_view, std::string_view) {
    settings.preciseSun = true;
}
void applySimple(std::string_view, std::string_view) {
    settings.preciseSun = false;
}
void applyTwilight(std::string_view, std::string_view) {
    settings.showTwilight = true;
}
void applyNoTwilight(std::string_view, std::string_view) {
    settings.showTwilight = false;
}
void applyMoon(std::string_view, std::string_view) {
    settings.showMoon = true;
}
void applyNoMoon(std::string_view, std::string_view) {
    settings.showMoon = false;
}
// Typed at the P prompt the screen shows the moon of the picture on view at once; before the
// clock has drawn a picture it has no home place, so the screen follows the first one.
void applyShowMoon(std::string_view, std::string_view) {
    if (isCheckingOnly) return;
    if (state.page0Address.has_value())
        writeMoonScreen();
    else
        moonState.isScreenAsked = true;
}

// HOME lat lon name [!options] [zone]: the rest is a place line, read as the place files' are
// whenever the places are placed; its name and zone keep their case. A position that is no
// place on the earth keeps the home place there was.
void applyHome(std::string_view, std::string_view) {
    const ega::GlyphText line = paramGlyphs.substr(std::string_view("HOME").size());
    if (const std::string problem = homePlaceProblem(ega::codesOf(line)); !problem.empty()) {
        note(quoted(paramBuffer) + ": " + problem + ": ignored");
        return;
    }
    settings.homePlace = line;
    settings.homePlaceSource = keywordSource;
}

enum class Match { whole, prefix };

struct Keyword {
    std::string_view name;
    Match match;
    void (*apply)(std::string_view upper, std::string_view argument);
    // The keyword takes a place's name, which keeps its letters beyond code page 437.
    bool keepsLetters = false;
};

// Every text is tested against every row, in this order.
constexpr Keyword keywordTable[] = {
    {"NORM", Match::whole, applyNorm},
    {"REV", Match::whole, applyRev},
    {"LIGHT", Match::whole, applyLight},
    {"DARK", Match::whole, applyDark},
    {"HELP", Match::whole, applyHelp},
    {"?", Match::whole, applyHelp},
    {"MAP", Match::prefix, applyMap},
    {"NOMAP", Match::whole, applyNoMap},
    {"MAINMAP", Match::whole, applyMainMap},
    {"NOLINE", Match::whole, applyNoLine},
    {"SHOWLL", Match::whole, applyShowLl},
    {"HIDELL", Match::whole, applyHideLl},
    {"SHOWCH", Match::whole, applyShowCh},
    {"HIDECH", Match::whole, applyHideCh},
    {"PS2BUG", Match::whole, applyPs2Bug},
    {"NORAM", Match::whole, applyNoRam},
    {"SHOWMN", Match::whole, applyShowMn},
    {"HIDEMN", Match::whole, applyHideMn},
    {"FAST", Match::whole, applyFast},
    {"SLOW", Match::whole, applySlow},
    {"EQUI", Match::prefix, applyEqui},
    {"ZONE", Match::prefix, applyZone},
    {"PCZONE", Match::prefix, applyPcZone},
    {"SHOWZONE", Match::whole, applyShowZone},
    {"LINE", Match::prefix, applyLine},
    {"NOCITY", Match::whole, applyNoCity},
    {"CITY", Match::whole, applyCity},
    {"NOMARK", Match::whole, applyNoMark},
    {"MARK", Match::whole, applyMark},
    {"SOUND", Match::whole, applySound},
    {"QUIET", Match::whole, applyQuiet},
    {"NOCOPY", Match::whole, applyNoCopy},
    {"NONE", Match::whole, applyNone},
    {"TIME", Match::whole, applyTime},
    {"FULL", Match::whole, applyFull},
    {"SUN", Match::whole, applySun},
    {"TIMEB", Match::whole, applyTime},
    {"CSET", Match::whole, applyColourSet},
    {"COL", Match::prefix, applyColour},
    // Tested after all the others, so that no keyword above changes meaning.
    {"TZ", Match::prefix, applyTz},
    {"PRECISE", Match::whole, applyPrecise},
    {"SIMPLE", Match::whole, applySimple},
    {"TWILIGHT", Match::whole, applyTwilight},
    {"NOTWILIGHT", Match::whole, applyNoTwilight},
    {"HOME", Match::prefix, applyHome, true},
    {"MOON", Match::whole, applyMoon},
    {"NOMOON", Match::whole, applyNoMoon},
    {"SHOWMOON", Match::whole, applyShowMoon},
};

bool matches(const Keyword& keyword, std::string_view upper) {
    if (keyword.match == Match::whole) return upper == keyword.name;
    return upper.starts_with(keyword.name);
}

// What a text that is no keyword was likely meant to be.
std::string unknownKeywordHint(std::string_view text) {
    const std::string option = platform::hostOptionLike(text);
    if (!option.empty()) return " (did you mean " + option + "?)";
    if (!text.empty() && text.front() == ' ') return " (a keyword begins at the start of its line)";
    if (!text.empty() && text.back() == ' ') return " (a blank after it makes it no keyword)";
    return {};
}

} // namespace

void applyKeyword(std::string_view text) {
    applyKeyword(ega::glyphTextOf(text.substr(0, ParamBufferLength)));
}

void applyKeyword(const ega::GlyphText& text) {
    keywordProblem.clear();
    paramGlyphs = text.substr(0, ParamBufferLength);
    paramBuffer = ega::codesOf(paramGlyphs);
    const std::string upper = upperCaseCopy(paramBuffer);
    // Only a name keeps letters beyond code page 437; elsewhere they stand as other letters.
    bool keepsLetters = false;
    for (const Keyword& keyword : keywordTable)
        keepsLetters = keepsLetters || (keyword.keepsLetters && matches(keyword, upper));
    if (!keepsLetters && !keywordSource.empty()) warnOfStandIns(keywordSource, paramGlyphs);
    bool isKnown = false;
    for (const Keyword& keyword : keywordTable) {
        if (!matches(keyword, upper)) continue;
        keyword.apply(upper, std::string_view(upper).substr(keyword.name.size()));
        isKnown = true;
    }
    if (!isKnown && !paramBuffer.empty())
        note("unknown keyword " + quoted(paramBuffer) + ": ignored" +
             unknownKeywordHint(paramBuffer));
    // Whatever the keyword was: drawing on the hidden page needs the mode switches to keep
    // video memory, which some boards get wrong.
    recomputeKeepVideoMemory();
}

namespace {

void applyConfigFile(const std::string& path) {
    dos::File file;
    if (dos::openHostFile(file, path, dos::FileMode::readText) != 0) return;
    std::string line;
    for (int lineNumber = 1;; ++lineNumber) {
        try {
            if (!dos::readLine(file, line, utf8LineBytes(ConfigLineLength))) break;
        } catch (const dos::RunError&) {
            // A read error ends the file; what was applied so far stays.
            break;
        }
        keywordSource = file.hostPath + ":" + std::to_string(lineNumber);
        const ega::GlyphText glyphs = lineAsGlyphs(line, ConfigLineLength, keywordSource);
        if (glyphs.size() >= MinConfigKeyword) applyKeyword(glyphs);
    }
    keywordSource.clear();
    dos::abandonFile(file);
}

} // namespace

std::vector<std::string> readConfigFile() {
    std::vector<std::string> filesRead;
    for (const ConfigLayer& layer : configLayers()) {
        if (!layer.isRead) continue;
        applyConfigFile(layer.path);
        filesRead.push_back(layer.path);
    }
    return filesRead;
}

} // namespace quivenal
