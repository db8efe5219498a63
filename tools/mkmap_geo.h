// The geometry of the map maker: TopoJSON layers decoded into rings and lines of degrees,
// rings made continuous across the 180th meridian and closed around a pole, the
// equirectangular projection onto the 640 x 350 screen, and the scan-line fill and line
// clipping that turn the projected shapes into spans and segments of whole pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/mapfile.h"

namespace mkmap {

struct GeoPoint {
    double lonDeg = 0;
    double latDeg = 0;
};
using GeoLine = std::vector<GeoPoint>;

// One polygon: its first ring is the outline, the others its holes (filled even-odd).
struct GeoPolygon {
    std::vector<GeoLine> rings;
};

// What a map is drawn from. Coastlines and borders are open lines; lake shores are the rings
// of the lakes.
struct MapLayers {
    std::vector<GeoPolygon> land;
    std::vector<GeoPolygon> lakes;
    std::vector<GeoLine> coastlines;
    std::vector<GeoLine> borders;
    std::vector<GeoLine> rivers;
    std::vector<GeoLine> stateBorders; // between the states or provinces of one country
};

// A failure to read or understand a source file; the message says what and where.
struct SourceError {
    std::string message;
};

// Decodes a TopoJSON text: the layers "land" (or the union of "countries"), "lakes",
// "coastlines" (or the outlines of the land), "rivers", the borders, the arcs that two
// different countries share, and the state borders, the arcs two "subunits" share. Throws
// SourceError when the text is not such a topology.
MapLayers decodeTopology(const std::string& text);
// Reads and decodes a file; throws SourceError when it cannot be read.
MapLayers readTopologyFile(const std::string& path);

// Makes a line continuous: whenever two consecutive points are more than 180 degrees of
// longitude apart, the rest of the line is moved by 360 degrees.
GeoLine unwrapLine(const GeoLine& line);
// A closed ring (last point equal to the first, or joined back to it) that winds once around
// a pole after unwrapping ends 360 degrees east or west of where it began. Such a ring gets
// the two corners at the pole on its side of the equator, so that it encloses the cap.
bool circlesPole(const GeoLine& unwrappedRing);
GeoLine closeAroundPole(const GeoLine& unwrappedRing);

using mapfile::MapBounds;

// The equirectangular projection of a map onto the screen: a pixel's centre is at whole
// coordinates, so a point projects to the pixel its rounded coordinates name.
struct Projection {
    MapBounds bounds;
    double scaleX = 640.0 / 360.0; // pixels per degree of longitude
    double scaleY = 350.0 / 180.0; // pixels per degree of latitude
    int maxX = 639;
    int maxY = 349;
};
Projection makeProjection(const MapBounds& bounds, int maxX = 639, int maxY = 349);
inline double projectX(const Projection& p, double lonDeg) {
    return (lonDeg - p.bounds.west) * p.scaleX;
}
inline double projectY(const Projection& p, double latDeg) {
    return (p.bounds.north - latDeg) * p.scaleY;
}

// The multiples of 360 degrees by which a shape spanning [lowDeg, highDeg] of longitude must be
// moved to cover every place where it shows on the map.
std::vector<double> longitudeShifts(const Projection& p, double lowDeg, double highDeg);

struct PixelPoint {
    double x = 0;
    double y = 0;
};
using PixelRing = std::vector<PixelPoint>;

struct Span {
    int16_t x1 = 0;
    int16_t y = 0;
    int16_t x2 = 0; // both ends included
};
struct Segment {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Even-odd scan-line fill: the pixels whose centres lie inside the rings, as spans of rows
// 0..maxY clamped to columns 0..maxX. The rings are closed implicitly.
std::vector<Span> fillSpans(const std::vector<PixelRing>& rings, int maxX, int maxY);
// Clips a segment to the screen (half a pixel beyond its edges) and rounds its ends; false
// when nothing of it is on the screen.
bool clipSegment(PixelPoint a, PixelPoint b, int maxX, int maxY, Segment& out);

// A polygon's projected rings at every shift where it shows, each shift filled on its own;
// holes are first moved next to their outline.
std::vector<Span> polygonSpans(const Projection& p, const GeoPolygon& polygon);
// A line's segments at every shift where it shows.
std::vector<Segment> lineSegments(const Projection& p, const GeoLine& line, bool closed);
// The size in pixels of a polygon's outline box on this map (the larger side).
double polygonPixelSize(const Projection& p, const GeoPolygon& polygon);

} // namespace mkmap
