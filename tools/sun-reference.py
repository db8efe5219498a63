#!/usr/bin/python3
"""Writes the reference table of the precise sun's tests (tests/data/sun_reference.txt).

The values come from PyEphem (Debian's python3-ephem), an astronomy library independent of
the one the clock uses. Run by hand: tools/sun-reference.py > tests/data/sun_reference.txt

Lines:
  subsolar DAYNUMBER LATITUDE LONGITUDE
      the apparent sun's sub-point (degrees, north and east positive) at a universal time
  riseset NAME LATITUDE LONGITUDE DAYSTART RISE SET
      the first rise and set of the sun's centre through -0:50 in the day from DAYSTART,
      as day numbers; "-" where the sun does not cross that day
Day numbers count days from 31 December 1944 00:00 universal time (1.0 is 1 January 1945).
"""
import math

import ephem

# ephem's dates count days from 31 December 1899 12:00.
EPHEM_DAY_OF_DAY_ZERO = ephem.Date("1944/12/31 00:00")


def day_number(date):
    return float(date) - float(EPHEM_DAY_OF_DAY_ZERO)


def ephem_date(day):
    return ephem.Date(day + float(EPHEM_DAY_OF_DAY_ZERO))


def subsolar(day):
    when = ephem_date(day)
    sun = ephem.Sun(when)
    greenwich = ephem.Observer()
    greenwich.lat, greenwich.lon, greenwich.elevation = "0", "0", 0
    greenwich.date = when
    longitude = math.degrees(float(sun.g_ra) - float(greenwich.sidereal_time()))
    longitude = (longitude + 180) % 360 - 180
    return math.degrees(float(sun.g_dec)), longitude


def first_event(observer, day_start, rising):
    observer.date = ephem_date(day_start)
    find = observer.next_rising if rising else observer.next_setting
    try:
        event = day_number(find(ephem.Sun(), use_center=True))
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return None
    return event if event < day_start + 1 else None


PLACES = [  # name, latitude, longitude (degrees)
    ("Kampala", 0.3136, 32.5811),
    ("Dhaka", 23.7104, 90.4074),
    ("Sydney", -33.8679, 151.2073),
    ("New_York", 40.7128, -74.0060),
    ("London", 51.5072, -0.1276),
    ("Ushuaia", -54.8019, -68.3030),
    ("Tromso", 69.6496, 18.9560),
    ("Antarctic_70S", -70.0, 11.8),
]

DAYS = [  # solstices, equinoxes and the edges of polar day and night over the years
    "1950/03/20", "1955/06/21", "1963/12/21", "1972/09/23", "1988/05/15", "1990/07/25",
    "1999/11/25", "2001/01/18", "2012/02/01", "2026/05/20", "2040/08/10", "2055/10/15",
    "2063/04/25", "2077/11/20", "2088/12/01", "2099/06/30",
]

# Days with a sunset but no sunrise, and a sunrise but no sunset, at the end and the start of
# the midnight sun.
ONE_EVENT_DAYS = [("Tromso", "2026/07/25"), ("Antarctic_70S", "2026/11/18")]


def print_rise_and_set(name, latitude, longitude, text):
    observer = ephem.Observer()
    observer.lat, observer.lon = str(latitude), str(longitude)
    observer.elevation = 0
    observer.pressure = 0  # the -0:50 below stands for the refraction
    observer.horizon = "-0:50"
    # The place's day: midnight of its zone of whole hours from the meridian.
    day_start = day_number(ephem.Date(text)) - round(longitude / 15) / 24
    rise = first_event(observer, day_start, True)
    set_ = first_event(observer, day_start, False)
    print("riseset %s %.4f %.4f %.6f %s %s" % (
        name, latitude, longitude, day_start,
        "-" if rise is None else "%.6f" % rise,
        "-" if set_ is None else "%.6f" % set_))


def main():
    print("# The apparent sun from PyEphem %s; made by tools/sun-reference.py." % ephem.__version__)
    start = day_number(ephem.Date("1950/01/01 00:00"))
    end = day_number(ephem.Date("2099/12/31 00:00"))
    count = 40
    for i in range(count):
        # Spread over the years and over the times of day.
        day = start + (end - start) * i / (count - 1) + (i * 0.37) % 1
        day = min(day, end)
        latitude, longitude = subsolar(day)
        print("subsolar %.6f %.6f %.6f" % (day, latitude, longitude))
    for name, latitude, longitude in PLACES:
        for text in DAYS:
            print_rise_and_set(name, latitude, longitude, text)
    places = {name: (latitude, longitude) for name, latitude, longitude in PLACES}
    for name, text in ONE_EVENT_DAYS:
        print_rise_and_set(name, *places[name], text)


main()
