// The moon as a user sees it: its symbol's pixels in snapshots on the sub-lunar point that an
// independent astronomy library (PyEphem) gives, its lit side, its company with the sun marker
// and the labels, and the SHOWMOON screen read back as text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "quivenal/palette.h"
#include "support/support.h"

using namespace quivenal;

namespace {

using testsupport::ClockRun;
using testsupport::Image;

// The symbol: 9 x 7 pixels, rows of 5, 7, 9, 9, 9, 7 and 5 around its point.
constexpr int RowWidths[] = {5, 7, 9, 9, 9, 7, 5};
constexpr int DiscPixels = 51; // the seven rows' widths added up

bool isInDisc(int dx, int dy) {
    return std::abs(dy) <= 3 && 2 * std::abs(dx) < RowWidths[dy + 3];
}

uint32_t shown(int index) {
    return testsupport::egaColour(palette[index]);
}

// A snapshot of the world map (or another) at an instant, without cities.
Image picture(const std::string& clock, std::vector<std::string> keywords,
              const std::string& placeFile = "") {
    ClockRun run;
    if (!placeFile.empty()) run.dir.write("quivenal.dat", placeFile);
    std::vector<std::string> arguments = {"--clock=" + clock, "--snapshot=x.png", "NOCOPY"};
    arguments.insert(arguments.end(), keywords.begin(), keywords.end());
    run.start(arguments, "", true);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    return run.snap("x.png");
}

struct Difference {
    int count = 0;       // pixels that differ
    int outsideDisc = 0; // of them, outside the disc centred on the point expected
    int left = 639, right = 0, top = 349, bottom = 0;
};

Difference differenceAround(const Image& a, const Image& b, int x, int y) {
    Difference d;
    for (int py = 0; py < a.height; ++py)
        for (int px = 0; px < a.width; ++px) {
            if (a.at(px, py) == b.at(px, py)) continue;
            ++d.count;
            if (!isInDisc(px - x, py - y)) ++d.outsideDisc;
            d.left = std::min(d.left, px);
            d.right = std::max(d.right, px);
            d.top = std::min(d.top, py);
            d.bottom = std::max(d.bottom, py);
        }
    return d;
}

// Where PyEphem puts the sub-lunar point, projected onto the map as the clock projects it.
struct Case {
    const char* what;
    const char* clock;
    const char* map;
    int x, y;
    int changed; // disc pixels the symbol changes: all but those of the lit inside on lit ground
};
// PyEphem: 2026-07-13 15:00, 27.00 N 55.04 W, 1.0% lit, 18 hours before the new moon;
// 2026-06-30 00:00 full moon 27.23 S 1.21 E; 2026-06-29 11:00 27.80 S 170.48 W, which the
// Pacific map (120 E to 250 E) shows beside the 180th meridian; 2026-06-18 18:00, 18%, and
// 2026-07-11 12:00, 12%, crescents over the Atlantic in daylight.
const Case Cases[] = {
    {"new moon", "2026-07-13T15:00:00", "MAP1", 222, 123, DiscPixels},
    {"full moon", "2026-06-30T00:00:00", "MAP1", 322, 228, DiscPixels},
    {"across the 180th meridian", "2026-06-29T11:00:00", "MAP8", 342, 278, DiscPixels},
    {"waxing crescent", "2026-06-18T18:00:00", "MAP1", 256, 143, DiscPixels - 7},
    {"waning crescent", "2026-07-11T12:00:00", "MAP1", 242, 123, DiscPixels - 5},
};

TEST(Moon, SymbolOnTheSubLunarPointAndNothingElseChanged) {
    for (const Case& c : Cases) {
        const Image plain = picture(c.clock, {c.map, "NOCITY", "NOMARK"});
        ASSERT_FALSE(plain.empty()) << c.what;
        const Image moon = picture(c.clock, {c.map, "NOCITY", "NOMARK", "MOON"});
        const Difference d = differenceAround(plain, moon, c.x, c.y);
        EXPECT_EQ(d.outsideDisc, 0) << c.what;
        EXPECT_EQ(d.count, c.changed) << c.what;
        EXPECT_EQ(d.left, c.x - 4) << c.what;
        EXPECT_EQ(d.right, c.x + 4) << c.what;
        EXPECT_EQ(d.top, c.y - 3) << c.what;
        EXPECT_EQ(d.bottom, c.y + 3) << c.what;
    }
    // The default keywords given change nothing.
    const Image plain = picture("2026-06-30T00:00:00", {});
    EXPECT_EQ(picture("2026-06-30T00:00:00", {"MOON", "NOMOON"}).pixels, plain.pixels);
}

// The inside's pixels in the ocean's daylight colour, west and east of the middle column.
std::pair<int, int> litWestAndEast(const Image& image, int x, int y) {
    int west = 0;
    int east = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            if (image.at(x + dx, y + dy) != shown(9)) continue;
            (dx < 0 ? west : east) += dx != 0;
        }
    return {west, east};
}

TEST(Moon, CrescentsLitOnTheSunsSide) {
    // In the afternoon of the 18th the sun stands west of the waxing moon; at noon on the
    // 11th it stands east of the waning one.
    const Case& waxing = Cases[3];
    const Case& waning = Cases[4];
    const auto [waxingWest, waxingEast] =
        litWestAndEast(picture(waxing.clock, {"NOCITY", "NOMARK", "MOON"}), waxing.x, waxing.y);
    EXPECT_GT(waxingWest, 3);
    EXPECT_EQ(waxingEast, 0);
    const auto [waningWest, waningEast] =
        litWestAndEast(picture(waning.clock, {"NOCITY", "NOMARK", "MOON"}), waning.x, waning.y);
    EXPECT_EQ(waningWest, 0);
    EXPECT_GT(waningEast, 3);
}

TEST(Moon, ShownInEveryModeAndPalette) {
    const Case& full = Cases[1];
    const std::vector<std::vector<std::string>> settings = {
        {"REV"}, {"LIGHT"}, {"DARK"}, {"FAST"}, {"PRECISE"}, {"TWILIGHT"}, {"COL10263"}};
    for (const auto& keywords : settings) {
        std::vector<std::string> without = {"NOCITY", "NOMARK"};
        without.insert(without.end(), keywords.begin(), keywords.end());
        std::vector<std::string> with = without;
        with.push_back("MOON");
        const Difference d = differenceAround(picture(full.clock, without),
                                              picture(full.clock, with), full.x, full.y);
        EXPECT_EQ(d.outsideDisc, 0) << keywords[0];
        // The rim at least stands out from the ground.
        EXPECT_GE(d.count, 18) << keywords[0];
    }
}

TEST(Moon, AtAnEclipseTheMoonStandsInTheSunMarker) {
    // The total eclipse of 12 August 2026: PyEphem puts the moon at 15.62 N 84.87 W, 0.0%
    // lit, within a degree of the sun. Without a map the ground is open ocean in daylight.
    const int x = 169;
    const int y = 145;
    const Image plain = picture("2026-08-12T17:46:00", {"NOMAP", "NOCITY", "NOMARK"});
    const Image moon = picture("2026-08-12T17:46:00", {"NOMAP", "NOCITY", "NOMARK", "MOON"});
    EXPECT_EQ(differenceAround(plain, moon, x, y).outsideDisc, 0);
    // The new moon is a dark disc, the sun marker's cross within it covered.
    int darkInDisc = 0;
    int markerAround = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -9; dx <= 9; ++dx) {
            const bool isDark = moon.at(x + dx, y + dy) == shown(1);
            if (isInDisc(dx, dy))
                darkInDisc += isDark;
            else
                markerAround += isDark;
        }
    EXPECT_EQ(darkInDisc, DiscPixels);
    // The marker's two ellipses and the ends of its cross stay.
    EXPECT_GE(markerAround, 40);
}

TEST(Moon, NeverCoversALabelsRoom) {
    // A place whose local time is written across the lower half of the full moon's symbol.
    const Case& full = Cases[1];
    const std::string places = "GMT\n51.5 0 Home\n-29.31 -14.06 A !+0\n";
    const Image plain = picture(full.clock, {"CITY", "NOMARK"}, places);
    const Image moon = picture(full.clock, {"CITY", "NOMARK", "MOON"}, places);
    int roomPixels = 0;
    int changed = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            if (!isInDisc(dx, dy)) continue;
            const uint32_t before = plain.at(full.x + dx, full.y + dy);
            const uint32_t after = moon.at(full.x + dx, full.y + dy);
            // The time's cells are drawn on the text background, black, or in white.
            if (before == shown(4) || before == shown(15)) {
                ++roomPixels;
                EXPECT_EQ(after, before) << dx << "," << dy;
            } else {
                changed += after != before;
            }
        }
    EXPECT_GE(roomPixels, 10);
    EXPECT_GE(changed, 10);
}

TEST(Moon, FarInstantsStillDrawASymbol) {
    for (const char* clock : {"1801-03-01T00:00:00", "2998-12-31T18:00:00"}) {
        const Image plain = picture(clock, {"NOCITY", "NOMARK"});
        ASSERT_FALSE(plain.empty()) << clock;
        const Difference d =
            differenceAround(plain, picture(clock, {"NOCITY", "NOMARK", "MOON"}), 0, 0);
        EXPECT_GT(d.count, 0) << clock;
        EXPECT_LE(d.right - d.left, 8) << clock;
        EXPECT_LE(d.bottom - d.top, 6) << clock;
    }
}

// Minutes since 2025-01-01 00:00 of "yy/mm/dd hh:mm" in January or February 2025.
int minutesOf(const std::string& text) {
    const int month = std::stoi(text.substr(3, 2));
    const int day = std::stoi(text.substr(6, 2)) + (month == 2 ? 31 : 0);
    return ((day - 1) * 24 + std::stoi(text.substr(9, 2))) * 60 + std::stoi(text.substr(12, 2));
}

std::string lineWith(const std::string& screen, const std::string& text) {
    const std::size_t at = screen.find(text);
    if (at == std::string::npos) return "";
    const std::size_t start = screen.rfind('\n', at) + 1;
    return screen.substr(start, screen.find('\n', at) - start);
}

TEST(Moon, ScreenAfterTheFirstPictureAndAtThePrompt) {
    ClockRun run;
    run.dir.write("quivenal.dat", "GMT\n51.5072 -0.1276 London\n");
    // On 20 January 2025 the moon sets at 10:16 in London and rises only after midnight.
    run.start({"--clock=2025-01-20T12:00:00", "NOCOPY", "SHOWMOON"},
              "passes 1\nsnap start.png\nkey Enter\nkey P\ntype SHOWMOON\nsnap "
              "prompt.png\ntype\nkey X\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::string screen = run.dir.read("start.txt");
    EXPECT_NE(screen.find(" The moon at 25/01/20 12:00:00 GMT"), std::string::npos) << screen;
    // PyEphem: 7.70 S 105.90 W, 62.75% lit, 20.56 days after the new moon.
    EXPECT_NE(screen.find(" Moon Lat/Long=   7.70S 105.90W"), std::string::npos) << screen;
    const std::string lit = lineWith(screen, " Lit ");
    EXPECT_NEAR(std::atof(lit.substr(5).c_str()), 62.75, 1) << lit;
    EXPECT_NE(lit.find("%, 20.6 days old: waning gibbous"), std::string::npos) << lit;
    EXPECT_NE(screen.find(" London on 25/01/20 Moon Rise/Set=--:--/10:16"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("press any key to continue"), std::string::npos) << screen;
    // PyEphem's quarters, the soonest first.
    struct Quarter {
        const char* name;
        const char* when;
    };
    const Quarter quarters[] = {{"last quarter", "25/01/21 20:31"},
                                {"new moon", "25/01/29 12:36"},
                                {"first quarter", "25/02/05 08:02"},
                                {"full moon", "25/02/12 13:53"}};
    std::size_t previous = 0;
    for (const Quarter& q : quarters) {
        const std::size_t at = screen.find("   " + std::string(q.name) + " ");
        ASSERT_NE(at, std::string::npos) << q.name << "\n" << screen;
        EXPECT_GT(at, previous) << q.name;
        previous = at;
        const std::string line = lineWith(screen, "   " + std::string(q.name) + " ");
        EXPECT_NEAR(minutesOf(line.substr(18, 14)), minutesOf(q.when), 2) << line;
        EXPECT_EQ(line.substr(33), "GMT") << line;
    }
    // At the P prompt the screen shows at once, above the next prompt.
    const std::string prompt = run.dir.read("prompt.txt");
    const std::size_t listing = prompt.find(" Moon Lat/Long=");
    ASSERT_NE(listing, std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Enter parameter", listing), std::string::npos) << prompt;
}

} // namespace
