#!/usr/bin/python3
"""Writes the reference table of the precise sun's and the moon's tests
(tests/data/sun_reference.txt).

The values come from PyEphem (Debian's python3-ephem), an astronomy library independent of
the one the clock uses. Run by hand: tools/sun-reference.py > tests/data/sun_reference.txt

Lines:
  subsolar DAYNUMBER LATITUDE LONGITUDE
      the apparent sun's sub-point (degrees, north and east positive) at a universal time
  riseset NAME LATITUDE LONGITUDE DAYSTART RISE SET
      the first rise and set of the sun's centre through -0:50 in the day from DAYSTART,
      as day numbers; "-" where the sun does not cross that day
  sublunar DAYNUMBER LATITUDE LONGITUDE PERCENT AGE
      the moon's geocentric apparent sub-point (degrees), its illuminated fraction in percent
      and its age (days since the last new moon) at a universal time
  quarters DAYNUMBER NEW FIRST FULL LAST
      the next new moon, first quarter, full moon and last quarter after a universal time
  moonriseset NAME LATITUDE LONGITUDE DAYSTART RISE SET
      the first rise and set of the moon's upper limb, seen from the place, through -0:34
      in the day from DAYSTART; "-" where the moon does not cross that day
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


def sub_point(body, when):
    """The point where the body stands overhead: its geocentric apparent declination, and its
    right ascension less Greenwich's sidereal time (degrees)."""
    greenwich = ephem.Observer()
    greenwich.lat, greenwich.lon, greenwich.elevation = "0", "0", 0
    greenwich.date = when
    longitude = math.degrees(float(body.g_ra) - float(greenwich.sidereal_time()))
    longitude = (longitude + 180) % 360 - 180
    return math.degrees(float(body.g_dec)), longitude


def subsolar(day):
    when = ephem_date(day)
    return sub_point(ephem.Sun(when), when)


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
    day_start = place_day_start(longitude, text)
    print_events("riseset", name, latitude, longitude, day_start,
                 first_event(observer, day_start, True), first_event(observer, day_start, False))


# The place's day: midnight of its zone of whole hours from the meridian.
def place_day_start(longitude, text):
    return day_number(ephem.Date(text)) - round(longitude / 15) / 24


def print_events(kind, name, latitude, longitude, day_start, rise, set_):
    print("%s %s %.4f %.4f %.6f %s %s" % (
        kind, name, latitude, longitude, day_start,
        "-" if rise is None else "%.6f" % rise,
        "-" if set_ is None else "%.6f" % set_))


def sublunar(day):
    when = ephem_date(day)
    moon = ephem.Moon(when)
    latitude, longitude = sub_point(moon, when)
    age = day - day_number(ephem.previous_new_moon(when))
    return latitude, longitude, moon.moon_phase * 100, age


def quarters(day):
    when = ephem_date(day)
    return [day_number(find(when)) for find in (
        ephem.next_new_moon, ephem.next_first_quarter_moon, ephem.next_full_moon,
        ephem.next_last_quarter_moon)]


# Each search keeps to the one circuit of the sky the moon is on when it starts, so the day is
# searched from several starts; the first event found in the day is the day's.
MOON_STARTS = 12


def first_moon_event(observer, day_start, rising):
    found = []
    for k in range(MOON_STARTS):
        observer.date = ephem_date(day_start + k / MOON_STARTS)
        find = observer.next_rising if rising else observer.next_setting
        try:
            event = day_number(find(ephem.Moon(), use_center=False))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            continue
        if day_start <= event < day_start + 1:
            found.append(event)
    return min(found) if found else None


def moon_observer(latitude, longitude):
    observer = ephem.Observer()
    observer.lat, observer.lon = str(latitude), str(longitude)
    observer.elevation = 0
    observer.pressure = 0  # the -0:34 below stands for the refraction
    observer.horizon = "-0:34"
    return observer


def print_moon_rise_and_set(name, latitude, longitude, day_start):
    observer = moon_observer(latitude, longitude)
    print_events("moonriseset", name, latitude, longitude, day_start,
                 first_moon_event(observer, day_start, True),
                 first_moon_event(observer, day_start, False))


MOON_PLACES = [  # name, latitude, longitude (degrees): from the equator to 65 degrees
    ("Kampala", 0.3136, 32.5811),
    ("Dhaka", 23.7104, 90.4074),
    ("Sydney", -33.8679, 151.2073),
    ("New_York", 40.7128, -74.0060),
    ("London", 51.5072, -0.1276),
    ("Oulu", 65.0121, 25.4651),
]


# The first days from a date without a moonrise, without a moonset, and (where the moon can
# stay up or down all day) without either.
def days_missing_an_event(latitude, longitude, text):
    observer = moon_observer(latitude, longitude)
    start = place_day_start(longitude, text)
    wanted = {"rise": None, "set": None, "both": None}
    day = start
    while day < start + 400 and None in wanted.values():
        rise = first_moon_event(observer, day, True)
        set_ = first_moon_event(observer, day, False)
        if rise is None and set_ is None:
            wanted["both"] = wanted["both"] or day
        elif rise is None:
            wanted["rise"] = wanted["rise"] or day
        elif set_ is None:
            wanted["set"] = wanted["set"] or day
        if latitude < 60 and wanted["rise"] and wanted["set"]:
            break
        day += 1
    return [day for day in wanted.values() if day is not None]


def main():
    print("# The apparent sun and the moon from PyEphem %s; made by tools/sun-reference.py."
          % ephem.__version__)
    start = day_number(ephem.Date("1950/01/01 00:00"))
    end = day_number(ephem.Date("2099/12/31 00:00"))
    count = 40
    # Spread over the years and over the times of day.
    instants = [min(start + (end - start) * i / (count - 1) + (i * 0.37) % 1, end)
                for i in range(count)]
    for day in instants:
        latitude, longitude = subsolar(day)
        print("subsolar %.6f %.6f %.6f" % (day, latitude, longitude))
    for name, latitude, longitude in PLACES:
        for text in DAYS:
            print_rise_and_set(name, latitude, longitude, text)
    places = {name: (latitude, longitude) for name, latitude, longitude in PLACES}
    for name, text in ONE_EVENT_DAYS:
        print_rise_and_set(name, *places[name], text)
    for day in instants:
        latitude, longitude, percent, age = sublunar(day)
        print("sublunar %.6f %.6f %.6f %.4f %.6f" % (day, latitude, longitude, percent, age))
    for day in instants:
        print("quarters %.6f %s" % (day, " ".join("%.6f" % q for q in quarters(day))))
    for name, latitude, longitude in MOON_PLACES:
        for text in DAYS:
            print_moon_rise_and_set(name, latitude, longitude, place_day_start(longitude, text))
        for day in days_missing_an_event(latitude, longitude, "2025/01/01"):
            print_moon_rise_and_set(name, latitude, longitude, day)


main()
