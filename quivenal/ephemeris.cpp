#include "quivenal/ephemeris.h"

#include <cmath>
#include <cstdlib>

namespace quivenal {

EquinoxPoints equinoxPoints;

void resetEquinoxPoints() {
    equinoxPoints = EquinoxPoints{};
}

namespace {

// Highest power first: entry 0 multiplies f^12, entry 12 is the constant term.
constexpr std::array<double, 13> DeclinationCoefficients = {
    4271.05958744061, 6412.44534112931,  -129970.450445386, 416976.433535328,  -662254.876404814,
    616833.628343121, -354929.809218877, 127708.325640701,  -28070.2193437673, 2665.73101856666,
    322.219505757566, 35.5134523751808,  -23.0100982342962};
constexpr std::array<double, 13> TimeCoefficients = {
    467496.424942078,  -2683575.2761837,  6784049.30377946,  -10021362.6092881, 9689749.97130232,
    -6473271.05762511, 3017085.70342749,  -942619.501848409, 180709.079904507,  -20049.0703161904,
    2006.03379745013,  -218.950157078129, 11.7929110799741};

constexpr DayNumber ModelEpoch = 1.75; // 1 January 1945, 18:00 universal time
constexpr double YearLengthDays = 365.25;
constexpr double LongitudeBaseDeg = 183.67088; // 180 + the 14.68352-minute offset of the fit
constexpr double FadeDays = 30;

double horner(const std::array<double, 13>& coefficients, double f) {
    double p = 0;
    for (const double c : coefficients) p = p * f + c;
    return p;
}

// The fraction of the model year at t; in [0, 1) for every t after the epoch.
double yearFraction(DayNumber t) {
    const double y = (t - ModelEpoch) / YearLengthDays;
    return y - std::trunc(y);
}

double polynomialLatitude(DayNumber t) {
    return horner(DeclinationCoefficients, yearFraction(t));
}

} // namespace

SunPoint sunPosition(DayNumber universalTime) {
    const DayNumber t = universalTime;
    const double f = yearFraction(t);
    double latitude = horner(DeclinationCoefficients, f); // degrees
    for (int i = 1; i <= equinoxPoints.equinoxCount; ++i) {
        const double away = std::abs(t - equinoxPoints.equinoxDay[i]); // days
        // (30 - away) x weight, written as a share of the point's own correction so that it
        // cancels the polynomial exactly at the point and gives exactly half at 15 days.
        if (away < FadeDays)
            latitude += (FadeDays - away) / FadeDays * equinoxPoints.equinoxShift[i];
    }
    const double q = horner(TimeCoefficients, f); // equation of time + 14.68352, minutes
    double longitude = LongitudeBaseDeg - 360 * (t - std::trunc(t)) - q / 4; // degrees
    while (longitude > 180) longitude -= 360;
    while (longitude < -180) longitude += 360;
    return {latitude, longitude};
}

void addEquinoxPoint(const DateParts& parts) {
    if (equinoxPoints.equinoxCount < MaxEquinoxPoints) ++equinoxPoints.equinoxCount;
    const DayNumber t = dayNumberOf(parts);
    const double latitude = polynomialLatitude(t); // without any correction point
    const int i = equinoxPoints.equinoxCount;
    equinoxPoints.equinoxDay[i] = t;
    equinoxPoints.equinoxWeight[i] = -latitude / FadeDays;
    equinoxPoints.equinoxShift[i] = -latitude;
}

} // namespace quivenal
