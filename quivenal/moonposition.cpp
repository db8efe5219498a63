#include "quivenal/moonposition.h"

#include <array>
#include <cmath>

#include <erfa.h>

#include "quivenal/precisesun.h"
#include "quivenal/state.h"

namespace quivenal {

namespace {

constexpr double SpeedOfLightAuPerDay = 173.1446326846693;

using Vector = std::array<double, 3>;

// The moon seen from the earth's centre with the axes of the celestial reference system, au.
// Its light left it a little over a second before; the earth's own motion shifts the moon and
// the light alike, so only the moon's motion around the earth in that time is seen.
Vector apparentMoonVector(DayNumber terrestrialTime) {
    double pv[2][3];
    eraMoon98(JulianDateOfDayZero, terrestrialTime, pv);
    const double lightDays = eraPm(pv[0]) / SpeedOfLightAuPerDay;
    return {pv[0][0] - lightDays * pv[1][0], pv[0][1] - lightDays * pv[1][1],
            pv[0][2] - lightDays * pv[1][2]};
}

double eclipticLongitudeRad(double toEcliptic[3][3], Vector v) {
    double ofDate[3];
    eraRxp(toEcliptic, v.data(), ofDate);
    double longitude, latitude;
    eraC2s(ofDate, &longitude, &latitude);
    return longitude;
}

} // namespace

MoonPosition moonPositionAt(DayNumber universalTime) {
    const double tt = terrestrialTimeOf(universalTime);
    Vector moon = apparentMoonVector(tt);
    // To the true equator and equinox of date, as for the sun.
    double precessionNutation[3][3];
    eraPnm00b(JulianDateOfDayZero, tt, precessionNutation);
    double ofDate[3];
    eraRxp(precessionNutation, moon.data(), ofDate);
    MoonPosition position{};
    eraC2s(ofDate, &position.rightAscensionRad, &position.declinationRad);
    position.distanceAu = eraPm(ofDate);
    position.siderealRad = eraGst00b(JulianDateOfDayZero, universalTime);
    return position;
}

MoonPoint subLunarPoint(const MoonPosition& position) {
    const double longitude = eraAnpm(position.rightAscensionRad - position.siderealRad) * radToDeg;
    return {position.declinationRad * radToDeg, longitude < -180 ? -180 : longitude};
}

MoonPhase moonPhaseAt(DayNumber universalTime) {
    const double tt = terrestrialTimeOf(universalTime);
    Vector moon = apparentMoonVector(tt);
    const SunDirection sunDirection = apparentSunDirection(tt);
    Vector sun{};
    for (std::size_t i = 0; i < 3; ++i)
        sun[i] = sunDirection.direction[i] * sunDirection.distanceAu;

    MoonPhase phase{};
    // The quarters are where the two ecliptic longitudes of date differ by a multiple of 90.
    double toEcliptic[3][3];
    eraEcm06(JulianDateOfDayZero, tt, toEcliptic);
    const double elongationRad =
        eclipticLongitudeRad(toEcliptic, moon) - eclipticLongitudeRad(toEcliptic, sun);
    phase.elongationDeg = eraAnp(elongationRad) * radToDeg;

    // The phase angle, at the moon between the sun and the earth.
    Vector moonToSun{};
    Vector moonToEarth{};
    for (std::size_t i = 0; i < 3; ++i) {
        moonToSun[i] = sun[i] - moon[i];
        moonToEarth[i] = -moon[i];
    }
    const double phaseAngleRad = eraSepp(moonToSun.data(), moonToEarth.data());
    phase.illuminatedFraction = (1 + std::cos(phaseAngleRad)) / 2;

    // The bright limb faces the sun, in the same frame for both.
    double moonRa, moonDec, sunRa, sunDec;
    eraC2s(moon.data(), &moonRa, &moonDec);
    eraC2s(sun.data(), &sunRa, &sunDec);
    phase.brightLimbRad = eraPas(moonRa, moonDec, sunRa, sunDec);
    return phase;
}

} // namespace quivenal
