/*
 * Builds the moon screen as a list of text lines and writes them to the console. The moon and
 * event functions are asked in universal time, and their answers move to the home zone only when
 * they are formatted. A time that could not be found travels as an empty optional and prints as
 * dashes. Nothing here changes the shared state, so its times, home position and name must be set
 * before either public function runs.
 */
#include "quivenal/moonscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "ega/text.h"
#include "pc/pc.h"
#include "quivenal/moon.h"
#include "quivenal/moonevents.h"
#include "quivenal/state.h"
#include "quivenal/zones.h"

namespace quivenal {

namespace {

constexpr double MinutesPerDay = 1440;
constexpr const char* NoEventText = "--:--";
constexpr const char* NoDateText = "--/--/-- --:--";

// Rounds the day number itself, so that a carry reaches the hour and the date: 23:59:40 becomes
// 00:00 of the next day.
DayNumber roundedToMinute(DayNumber t) {
    return std::nearbyint(t * MinutesPerDay) / MinutesPerDay;
}

std::string formatted(const char* format, double value) {
    char text[400]; // room for any double in fixed notation
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "yy/mm/dd hh:mm ZONE" of a universal time, in the home zone.
std::string homeDateAndMinute(const std::optional<DayNumber>& universalTime) {
    if (!universalTime || !std::isfinite(*universalTime)) return NoDateText;
    // The offset is taken at the event's own instant, not at the displayed time, since a quarter
    // weeks ahead may fall under another offset.
    const DayNumber home = *universalTime + zoneOffset(zones.homeZone, *universalTime);
    // The first 14 characters are "yy/mm/dd hh:mm": 8 for the date, a space and 5 for the time.
    return formatDayNumber(roundedToMinute(home)).substr(0, 14) + " " +
           zoneName(zones.homeZone, *universalTime);
}

std::string homeMinute(const std::optional<DayNumber>& universalTime) {
    if (!universalTime) return NoEventText;
    const DayNumber home = *universalTime + zoneOffset(zones.homeZone, *universalTime);
    return formatHourAndMinute(roundedToMinute(home));
}

std::string pointText(const MoonPoint& point) {
    // The letter carries the sign, so the number is printed without one; exactly 0 reads N and E.
    return formatted("%7.2f", std::abs(point.latitude)) + (point.latitude < 0 ? "S" : "N") +
           formatted("%7.2f", std::abs(point.longitude)) + (point.longitude < 0 ? "W" : "E");
}

std::string phaseText() {
    const MoonPhase phase = moonPhaseAt(state.universalTime);
    const std::optional<double> age = moonAgeDays(state.universalTime);
    return " Lit " + formatted("%.1f", 100 * phase.illuminatedFraction) + "%, " +
           (age ? formatted("%.1f", *age) + " days old" : std::string("of unknown age")) + ": " +
           std::string(phaseName(phase.elongationDeg));
}

// Rise and set on the home-local day, midnight to midnight in the home zone.
std::string riseAndSetText() {
    // Rounding to a whole second removes the floating-point noise left by subtracting two large
    // day numbers.
    const double offset = std::nearbyint((state.homeTime - state.universalTime) * 86400) / 86400;
    // Home midnight as universal time: home 100.25 and universal 100.5 give offset -0.25, so the
    // day starts at 100 + 0.25 = 100.25.
    const DayNumber dayStart = std::floor(state.homeTime) - offset;
    const MoonEvents events = moonEventsOfDay(dayStart, state.homeLatRad, state.homeLongRad);
    // The text screen has the code page's letters only: a letter beyond it shows its stand-in.
    return " " + ega::codesOf(state.homeName) + " on " +
           formatDayNumber(state.homeTime).substr(0, 8) +
           " Moon Rise/Set=" + homeMinute(events.rise) + "/" + homeMinute(events.set);
}

// The next new moon, first quarter, full moon and last quarter, the soonest first.
std::vector<std::string> quarterLines() {
    std::vector<std::pair<DayNumber, Quarter>> next;
    std::vector<std::string> unknown;
    for (const Quarter quarter : Quarters) {
        const auto when = nextQuarter(state.universalTime, quarter);
        if (when)
            next.emplace_back(*when, quarter);
        else
            unknown.push_back(std::string(quarterName(quarter)));
    }
    // Pairs compare by time first, which puts the soonest quarter on top.
    std::sort(next.begin(), next.end());
    std::vector<std::string> lines;
    const auto line = [](std::string_view name, const std::optional<DayNumber>& when) {
        std::string text = "   " + std::string(name);
        // Pads the indented name to 18 columns so that the dates line up; a longer name would be
        // cut.
        text.resize(18, ' ');
        return text + homeDateAndMinute(when);
    };
    for (const auto& [when, quarter] : next) lines.push_back(line(quarterName(quarter), when));
    for (const std::string& name : unknown) lines.push_back(line(name, std::nullopt));
    return lines;
}

} // namespace

std::vector<std::string> moonScreenLines() {
    const MoonPoint point = moonPointAt(state.universalTime);
    std::vector<std::string> lines = {
        " The moon at " + state.timeText,
        " Moon Lat/Long=" + pointText(point),
        phaseText(),
        riseAndSetText(),
        " Next quarters:",
    };
    for (std::string& line : quarterLines()) lines.push_back(std::move(line));
    return lines;
}

void writeMoonScreen() {
    for (const std::string& line : moonScreenLines()) console::writeLine(line);
}

} // namespace quivenal
