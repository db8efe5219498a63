/*
 * Finds when a body rises and sets by cutting the day where its hour angle passes a multiple of
 * 180, then looking for a sign change across each piece. An empty list of ends gives no events.
 */
#include "quivenal/daycrossings.h"

#include <cmath>

namespace quivenal {

double bisect(const DayFunction& f, double a, double b) {
    constexpr int Steps = 34; // one day halved 34 times
    // Only the sign at a matters, so the same loop serves rising and falling functions; zero
    // counts as not negative.
    const bool isRisingAtA = f(a) < 0;
    for (int step = 0; step < Steps; ++step) {
        const double middle = 0.5 * (a + b);
        if ((f(middle) < 0) == isRisingAtA)
            a = middle;
        else
            b = middle;
    }
    return 0.5 * (a + b);
}

std::vector<double> meridianPieceEnds(const DayFunction& hourAngleDeg) {
    constexpr std::size_t MaxPassageEnds = 4; // a day holds three passages at the most
    const double startAngle = hourAngleDeg(0);
    const double endAngle = hourAngleDeg(1);
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || endAngle <= startAngle) return {};
    std::vector<double> ends = {0};
    // Starts strictly after the starting angle, as 0 is already an end. From 170 to 531 degrees, k
    // takes 1 and 2, giving 180 and 360.
    for (double k = std::floor(startAngle / 180) + 1;
         k * 180 < endAngle && ends.size() < MaxPassageEnds; ++k) {
        const double passage = k * 180;
        ends.push_back(bisect([&](double u) { return hourAngleDeg(u) - passage; }, 0, 1));
    }
    ends.push_back(1);
    return ends;
}

DayEvents firstCrossings(const DayFunction& altitudeExcess, const std::vector<double>& pieceEnds,
                         DayNumber dayStart) {
    DayEvents events;
    for (std::size_t i = 0; i + 1 < pieceEnds.size(); ++i) {
        const double a = pieceEnds[i];
        const double b = pieceEnds[i + 1];
        const bool isUpAtA = altitudeExcess(a) >= 0;
        const bool isUpAtB = altitudeExcess(b) >= 0;
        if (isUpAtA == isUpAtB) continue;
        const double u = bisect(altitudeExcess, a, b);
        if (u >= 1) continue;
        auto& event = isUpAtB ? events.rise : events.set;
        // Pieces must come in ascending order, since the first crossing of each kind is kept.
        if (!event) event = dayStart + u;
    }
    return events;
}

} // namespace quivenal
