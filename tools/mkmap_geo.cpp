// The map maker's geometry: TopoJSON decoding, date-line unwrapping, pole closing, projection,
// scan-line fill and segment clipping.
#include "tools/mkmap_geo.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace mkmap {

namespace {

using Json = nlohmann::json;

// Positions past these are damage, not geography (a little slack for the quantization grid).
constexpr double MaxSourceLonDeg = 540;
constexpr double MaxSourceLatDeg = 90.5;
// A shape unwrapped across more turns than this zig-zags around the globe: damaged.
constexpr double MaxShapeWidthDeg = 3 * 360;

// The arcs of a topology in degrees: quantized arcs are delta-coded positions on a grid that
// the transform scales and moves.
std::vector<GeoLine> decodeArcs(const Json& topology) {
    // A missing "arcs" makes at() throw a Json exception, which decodeTopology turns into a
    // SourceError like the other lookups here.
    const Json& arcs = topology.at("arcs");
    if (!arcs.is_array()) throw SourceError{"\"arcs\" is not an array"};
    double scaleX = 1, scaleY = 1, translateX = 0, translateY = 0;
    // Without a transform the positions are plain degrees, so scale and translation stay unused
    // and nothing is summed up.
    const bool quantized = topology.contains("transform");
    if (quantized) {
        const Json& t = topology["transform"];
        scaleX = t.at("scale").at(0).get<double>();
        scaleY = t.at("scale").at(1).get<double>();
        translateX = t.at("translate").at(0).get<double>();
        translateY = t.at("translate").at(1).get<double>();
    }
    std::vector<GeoLine> result;
    result.reserve(arcs.size());
    for (const Json& arc : arcs) {
        GeoLine line;
        line.reserve(arc.size());
        // The running sum starts again at zero for each arc, since the first position of an arc is
        // absolute and the later ones are steps from it. With scale 0.01 and translation -180, the
        // grid values 100 and 5 give x = 100 and 105, so longitudes -179 and -178.95.
        double x = 0, y = 0;
        for (const Json& position : arc) {
            GeoPoint point;
            if (quantized) {
                x += position.at(0).get<double>();
                y += position.at(1).get<double>();
                point = {x * scaleX + translateX, y * scaleY + translateY};
            } else {
                point = {position.at(0).get<double>(), position.at(1).get<double>()};
            }
            // Written as a negated "within range" so that a NaN, which fails each comparison, is
            // refused as well.
            if (!(std::fabs(point.lonDeg) <= MaxSourceLonDeg &&
                  std::fabs(point.latDeg) <= MaxSourceLatDeg))
                throw SourceError{"a position lies off the globe (" + std::to_string(point.lonDeg) +
                                  ", " + std::to_string(point.latDeg) + ")"};
            line.push_back(point);
        }
        result.push_back(std::move(line));
    }
    return result;
}

// The decoded arcs beside a pointer into the parsed JSON. The pointer is not owned, so the JSON
// root must outlive this struct.
struct Topology {
    std::vector<GeoLine> arcs;
    const Json* objects = nullptr;
};

// Turns an arc reference into a checked index into topology.arcs. A negative value is the bitwise
// complement of the index, so -1 means arc 0 and -3 means arc 2. The direction is lost here;
// joinArcs looks at the sign again for it.
int arcIndex(const Topology& topology, const Json& reference) {
    const int value = reference.get<int>();
    const int index = value < 0 ? ~value : value;
    if (index < 0 || index >= static_cast<int>(topology.arcs.size()))
        throw SourceError{"arc index " + std::to_string(value) + " out of range"};
    return index;
}

// Joins the arcs of a ring or line: each arc begins where the previous one ended, so its
// first point is dropped; a negative reference ~i is arc i reversed.
GeoLine joinArcs(const Topology& topology, const Json& references) {
    GeoLine line;
    for (const Json& reference : references) {
        const int index = arcIndex(topology, reference);
        // A copy, because a reversed reference turns the points around while other shapes still
        // need the stored order.
        GeoLine arc = topology.arcs[index];
        if (reference.get<int>() < 0) std::reverse(arc.begin(), arc.end());
        const auto first = line.empty() ? arc.begin() : std::next(arc.begin());
        if (!arc.empty()) line.insert(line.end(), first, arc.end());
    }
    return line;
}

// Joins each ring of the list and drops those with fewer than three points, which enclose no area.
// The result can have no rings at all, so callers test for that before they keep it.
GeoPolygon polygonOf(const Topology& topology, const Json& ringList) {
    GeoPolygon polygon;
    for (const Json& ring : ringList) {
        GeoLine line = joinArcs(topology, ring);
        if (line.size() >= 3) polygon.rings.push_back(std::move(line));
    }
    return polygon;
}

// Calls visit(geometry) for every geometry of an object, descending into collections.
template <typename Visit> void forEachGeometry(const Json& object, Visit&& visit) {
    // Something that is not an object, such as a null member, is passed over silently; value()
    // below would throw on it.
    if (!object.is_object()) return;
    const std::string type = object.value("type", "");
    if (type == "GeometryCollection") {
        if (object.contains("geometries"))
            for (const Json& member : object["geometries"]) forEachGeometry(member, visit);
        return;
    }
    visit(object);
}

// Appends one GeoPolygon for a Polygon and one for each part of a MultiPolygon. Other geometry
// types are ignored, so a mixed collection does no harm.
void addPolygons(const Topology& topology, const Json& object, std::vector<GeoPolygon>& out) {
    forEachGeometry(object, [&](const Json& g) {
        const std::string type = g.value("type", "");
        if (type == "Polygon") {
            GeoPolygon polygon = polygonOf(topology, g.at("arcs"));
            if (!polygon.rings.empty()) out.push_back(std::move(polygon));
        } else if (type == "MultiPolygon") {
            for (const Json& part : g.at("arcs")) {
                GeoPolygon polygon = polygonOf(topology, part);
                if (!polygon.rings.empty()) out.push_back(std::move(polygon));
            }
        }
    });
}

// The counterpart of addPolygons for open lines. Polygons in the object are ignored here, and each
// part of a MultiLineString becomes a line of its own.
void addLines(const Topology& topology, const Json& object, std::vector<GeoLine>& out) {
    forEachGeometry(object, [&](const Json& g) {
        const std::string type = g.value("type", "");
        if (type == "LineString") {
            out.push_back(joinArcs(topology, g.at("arcs")));
        } else if (type == "MultiLineString") {
            for (const Json& part : g.at("arcs")) out.push_back(joinArcs(topology, part));
        }
    });
}

// Every arc reference of a polygon geometry, in order.
template <typename Visit> void forEachPolygonArc(const Json& g, Visit&& visit) {
    const std::string type = g.value("type", "");
    if (type == "Polygon") {
        for (const Json& ring : g.at("arcs"))
            for (const Json& reference : ring) visit(reference);
    } else if (type == "MultiPolygon") {
        for (const Json& part : g.at("arcs"))
            for (const Json& ring : part)
                for (const Json& reference : ring) visit(reference);
    }
}

// The arcs that two different geometries of the countries share.
void addBorders(const Topology& topology, const Json& countries, std::vector<GeoLine>& out) {
    constexpr int Unused = -1;
    constexpr int Shared = -2;
    // One entry per arc: Unused, the number of the single geometry seen with it so far, or Shared.
    // Geometry numbers start at 0, so the negative markers cannot collide with them.
    std::vector<int> owner(topology.arcs.size(), Unused);
    int geometryNumber = 0;
    forEachGeometry(countries, [&](const Json& g) {
        forEachPolygonArc(g, [&](const Json& reference) {
            // Neighbours usually refer to their common arc in opposite directions; arcIndex maps
            // both forms to one entry. If geometry 0 uses arc 7 and geometry 2 uses ~7, the entry
            // goes from Unused to 0 to Shared, and no later use changes it back. An arc used twice
            // within one geometry keeps its owner and is no border.
            int& o = owner[arcIndex(topology, reference)];
            if (o == Unused)
                o = geometryNumber;
            else if (o != geometryNumber)
                o = Shared;
        });
        // Counted per geometry, not per ring or part, so two parts of one MultiPolygon never make
        // a border between themselves.
        ++geometryNumber;
    });
    for (std::size_t i = 0; i < owner.size(); ++i)
        if (owner[i] == Shared) out.push_back(topology.arcs[i]);
}

// Without a coastline layer the land's own arcs are its shore, except those that run along the
// 180th meridian where the source cut a shape in two.
void addLandOutlines(const Topology& topology, const Json& land, std::vector<GeoLine>& out) {
    // Land may be a set of countries whose neighbours share arcs; each arc is drawn once however
    // many polygons refer to it.
    std::vector<bool> seen(topology.arcs.size(), false);
    forEachGeometry(land, [&](const Json& g) {
        forEachPolygonArc(g, [&](const Json& reference) {
            const int index = arcIndex(topology, reference);
            if (seen[index]) return;
            seen[index] = true;
            GeoLine piece;
            for (const GeoPoint& point : topology.arcs[index]) {
                // Both +180 and -180 count as the meridian, with a small tolerance because scaled
                // grid positions may not hit it exactly.
                const bool onMeridian = std::fabs(std::fabs(point.lonDeg) - 180) < 1e-6;
                // Two neighbouring points on the meridian form a cut edge, so the piece ends
                // before it and a new one starts after it. Longitudes 179, 180, 180, 178 give the
                // pieces 179-180 and 180-178. A single point on the meridian does not split the
                // line, and pieces of one point are dropped.
                if (onMeridian && !piece.empty() &&
                    std::fabs(std::fabs(piece.back().lonDeg) - 180) < 1e-6) {
                    if (piece.size() > 1) out.push_back(piece);
                    piece.clear();
                }
                piece.push_back(point);
            }
            if (piece.size() > 1) out.push_back(std::move(piece));
        });
    });
}

// The result points into the given JSON and is null when the name is absent, which lets
// decodeTopology treat layers as optional.
const Json* findObject(const Json& objects, const char* name) {
    const auto it = objects.find(name);
    return it == objects.end() ? nullptr : &*it;
}

} // namespace

MapLayers decodeTopology(const std::string& text) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        throw SourceError{std::string("not valid JSON: ") + e.what()};
    }
    // The order matters: value() throws on anything but an object, and this test stands outside
    // both try blocks, so is_object() has to come first.
    if (!root.is_object() || root.value("type", "") != "Topology" || !root.contains("objects") ||
        !root["objects"].is_object())
        throw SourceError{"not a TopoJSON topology (no \"Topology\" with \"objects\")"};
    MapLayers layers;
    // The helpers read with at() and get() and leave type and range errors to this block. A
    // SourceError they throw themselves is no Json exception and passes through unchanged.
    try {
        Topology topology;
        topology.arcs = decodeArcs(root);
        topology.objects = &root["objects"];
        const Json& objects = *topology.objects;
        const Json* land = findObject(objects, "land");
        const Json* countries = findObject(objects, "countries");
        // The fallback changes only the source of the land; the borders below still need a real
        // "countries" object.
        if (!land) land = countries;
        if (!land) throw SourceError{"the topology has neither \"land\" nor \"countries\""};
        addPolygons(topology, *land, layers.land);
        if (const Json* lakes = findObject(objects, "lakes"))
            addPolygons(topology, *lakes, layers.lakes);
        if (const Json* coast = findObject(objects, "coastlines"))
            addLines(topology, *coast, layers.coastlines);
        else
            addLandOutlines(topology, *land, layers.coastlines);
        if (const Json* rivers = findObject(objects, "rivers"))
            addLines(topology, *rivers, layers.rivers);
        if (countries) addBorders(topology, *countries, layers.borders);
        if (const Json* states = findObject(objects, "subunits"))
            addBorders(topology, *states, layers.stateBorders);
    } catch (const Json::exception& e) {
        throw SourceError{std::string("damaged topology: ") + e.what()};
    }
    return layers;
}

MapLayers readTopologyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError{"cannot read " + path};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw SourceError{"cannot read " + path};
    try {
        return decodeTopology(text.str());
    } catch (const SourceError& e) {
        // Puts the path in front of the decoder's message, since decodeTopology sees only text and
        // cannot name the file.
        throw SourceError{path + ": " + e.message};
    }
}

GeoLine unwrapLine(const GeoLine& line) {
    GeoLine result;
    result.reserve(line.size());
    // The whole turns added so far. They carry over to all later points, so a line that crosses
    // the meridian stays on the far side until it crosses back.
    double offsetDeg = 0;
    for (const GeoPoint& point : line) {
        double lon = point.lonDeg + offsetDeg;
        if (!result.empty()) {
            const double jump = lon - result.back().lonDeg;
            if (std::fabs(jump) > 180) {
                // Longitudes 179, -179, -178 show the step: the jump is -358, turns is -1, the
                // offset becomes 360 and the points come out as 179, 181, 182. A jump above 180
                // rounds to at least one turn, so the step left over is at most 180; a jump of
                // exactly 180 is left alone.
                const double turns = std::round(jump / 360);
                offsetDeg -= turns * 360;
                lon -= turns * 360;
            }
        }
        result.push_back({lon, point.latDeg});
    }
    return result;
}

// Needs a ring from unwrapLine. An ordinary ring ends near its first longitude, one around a pole
// about 360 degrees away, and 180 divides the two cases even if the last point does not repeat the
// first.
bool circlesPole(const GeoLine& ring) {
    return ring.size() >= 3 && std::fabs(ring.back().lonDeg - ring.front().lonDeg) > 180;
}

GeoLine closeAroundPole(const GeoLine& ring) {
    GeoLine result = ring;
    if (!circlesPole(ring)) return result;
    double latSum = 0;
    for (const GeoPoint& point : ring) latSum += point.latDeg;
    // The sign of the summed latitudes picks the hemisphere; a sum of exactly zero goes to the
    // north pole.
    const double poleDeg = latSum < 0 ? -90 : 90;
    // The corner under the last point comes first, then the one under the first point. A ring
    // running from -180 to 180 near latitude -70 gets (180, -90) and (-180, -90), and the implicit
    // closing edge leads back up to its start. In the other order the two sides would cross.
    result.push_back({ring.back().lonDeg, poleDeg});
    result.push_back({ring.front().lonDeg, poleDeg});
    return result;
}

Projection makeProjection(const MapBounds& bounds, int maxX, int maxY) {
    Projection p;
    p.bounds = bounds;
    p.maxX = maxX;
    p.maxY = maxY;
    p.scaleX = (maxX + 1) / (bounds.east - bounds.west);
    p.scaleY = (maxY + 1) / (bounds.north - bounds.south);
    return p;
}

std::vector<double> longitudeShifts(const Projection& p, double lowDeg, double highDeg) {
    // Too wide a shape gets no shifts and so is not drawn; the negated form also catches NaN.
    if (!(highDeg - lowDeg <= MaxShapeWidthDeg)) return {};
    // Half a pixel of slack on each side so that shapes touching an edge are kept.
    const double slackDeg = 1 / p.scaleX;
    // Shift k is wanted when high + 360k reaches the west edge and low + 360k does not pass the
    // east edge. For a map from -180 to 180 and a shape from 170 to 190, first is -1 and last is
    // 0, so it is drawn at both ends of the map. The inverted range of an empty line makes first
    // greater than last and yields nothing.
    const double first = std::ceil((p.bounds.west - slackDeg - highDeg) / 360);
    const double last = std::floor((p.bounds.east + slackDeg - lowDeg) / 360);
    std::vector<double> shifts;
    for (double k = first; k <= last; ++k) shifts.push_back(k * 360);
    return shifts;
}

// Collects, for each row, the x where ring edges cross it, then sorts these and fills between
// pairs. All rings go into the same lists, which is how holes come out: crossings at 10, 12, 15
// and 20 fill 10..11 and 15..19.
std::vector<Span> fillSpans(const std::vector<PixelRing>& rings, int maxX, int maxY) {
    std::vector<std::vector<double>> crossings(maxY + 1);
    for (const PixelRing& ring : rings) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const PixelPoint a = ring[i];
            const PixelPoint b = ring[(i + 1) % n];
            // A horizontal edge would divide by zero in the slope, and it is not needed: the edges
            // that meet it supply the crossings.
            if (a.y == b.y) continue;
            const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
            // Clamped as reals first: a zoomed map projects far-away shapes far off the screen.
            const double firstRowReal = std::max(0.0, std::ceil(low));
            const double lastRowReal = std::min(static_cast<double>(maxY), std::floor(high));
            if (firstRowReal > lastRowReal) continue;
            // Converting is defined only now that both values are within 0..maxY; a double outside
            // the range of int must not be cast.
            const int firstRow = static_cast<int>(firstRowReal);
            const int lastRow = static_cast<int>(lastRowReal);
            const double slope = (b.x - a.x) / (b.y - a.y);
            for (int row = firstRow; row <= lastRow; ++row) {
                // Half-open in y, so a vertex shared by two edges counts once.
                if ((a.y <= row) == (b.y <= row)) continue;
                crossings[row].push_back(a.x + (row - a.y) * slope);
            }
        }
    }
    std::vector<Span> spans;
    for (int row = 0; row <= maxY; ++row) {
        std::vector<double>& xs = crossings[row];
        std::sort(xs.begin(), xs.end());
        // Stepping by two takes the inside stretches and skips the gaps between them.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // The pixels whose centres lie in [xs[i], xs[i + 1]).
            const double from = std::max(std::ceil(xs[i]), 0.0);
            // The right end is excluded, so shapes that meet at x = 20 neither overlap nor leave a
            // gap: one ends at column 19, the other starts at 20. A stretch that holds no pixel
            // centre gives from > to and is skipped.
            const double to = std::min(std::ceil(xs[i + 1]) - 1, static_cast<double>(maxX));
            if (from > to) continue;
            spans.push_back(
                {static_cast<int16_t>(from), static_cast<int16_t>(row), static_cast<int16_t>(to)});
        }
    }
    return spans;
}

// Liang-Barsky clipping: the segment is a + t * (b - a), and each screen edge narrows the range
// t0..t1 that is still visible. When it returns false, out is left untouched.
bool clipSegment(PixelPoint a, PixelPoint b, int maxX, int maxY, Segment& out) {
    const double left = -0.5, top = -0.5, right = maxX + 0.5, bottom = maxY + 0.5;
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    // For each edge, p is the speed towards the outside and q the distance from a to the edge,
    // positive inside. Negative p means the segment enters across that edge and raises t0;
    // positive p means it leaves and lowers t1.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: either wholly outside it or not limited by it. A segment of zero
        // length takes this branch four times and, if on the screen, becomes a single pixel.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        // From (-10, 100) to (10, 100) the left edge gives p = -20 and q = -9.5, so t0 = 0.475 and
        // the visible part begins at x = -0.5.
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    auto toPixel = [](double v, int max) {
        // Clamping follows rounding because an end on the outer edge can round off the screen:
        // with maxX 639, x = 639.5 becomes 640 and is brought back to 639.
        return static_cast<int16_t>(std::clamp(std::nearbyint(v), 0.0, static_cast<double>(max)));
    };
    out.x1 = toPixel(a.x + t0 * dx, maxX);
    out.y1 = toPixel(a.y + t0 * dy, maxY);
    out.x2 = toPixel(a.x + t1 * dx, maxX);
    out.y2 = toPixel(a.y + t1 * dy, maxY);
    return true;
}

namespace {

// Starts inverted, so the first point sets both ends and an empty range has low above high.
struct LonRange {
    double low = 1e300;
    double high = -1e300;
};

LonRange lonRange(const GeoLine& line) {
    LonRange r;
    for (const GeoPoint& point : line) {
        r.low = std::min(r.low, point.lonDeg);
        r.high = std::max(r.high, point.lonDeg);
    }
    return r;
}

// A polygon's rings unwrapped, a ring around a pole closed along it, and each hole moved by
// whole turns to lie beside the outline.
std::vector<GeoLine> preparedRings(const GeoPolygon& polygon) {
    std::vector<GeoLine> rings;
    for (const GeoLine& ring : polygon.rings) rings.push_back(closeAroundPole(unwrapLine(ring)));
    if (rings.empty()) return rings;
    // Taken after unwrapping and pole closing, as each ring was unwrapped from its own first point
    // and may lie a turn away from the others.
    const LonRange outline = lonRange(rings.front());
    const double outlineMid = (outline.low + outline.high) / 2;
    for (std::size_t i = 1; i < rings.size(); ++i) {
        const LonRange hole = lonRange(rings[i]);
        // Compares the middles: an outline over 170..190 has middle 180, a hole over -178..-174
        // has -176, so turns is 1 and the hole moves to 182..186. Left there, it would be filled
        // as a separate island and the outline would have no hole.
        const double turns = std::round((outlineMid - (hole.low + hole.high) / 2) / 360);
        if (turns != 0)
            for (GeoPoint& point : rings[i]) point.lonDeg += turns * 360;
    }
    return rings;
}

} // namespace

std::vector<Span> polygonSpans(const Projection& p, const GeoPolygon& polygon) {
    const std::vector<GeoLine> rings = preparedRings(polygon);
    if (rings.empty()) return {};
    LonRange all;
    for (const GeoLine& ring : rings) {
        const LonRange r = lonRange(ring);
        all.low = std::min(all.low, r.low);
        all.high = std::max(all.high, r.high);
    }
    std::vector<Span> spans;
    // One fill per shift, since copies that overlap within a single even-odd fill would cancel
    // each other out.
    for (const double shiftDeg : longitudeShifts(p, all.low, all.high)) {
        std::vector<PixelRing> pixelRings;
        for (const GeoLine& ring : rings) {
            PixelRing pixels;
            pixels.reserve(ring.size());
            for (const GeoPoint& point : ring)
                pixels.push_back({projectX(p, point.lonDeg + shiftDeg), projectY(p, point.latDeg)});
            pixelRings.push_back(std::move(pixels));
        }
        const std::vector<Span> part = fillSpans(pixelRings, p.maxX, p.maxY);
        spans.insert(spans.end(), part.begin(), part.end());
    }
    return spans;
}

// Unwraps the line, optionally closes it, and clips each step between neighbouring points at each
// shift. Consecutive results need not be connected, as parts off the screen are left out.
std::vector<Segment> lineSegments(const Projection& p, const GeoLine& line, bool closed) {
    GeoLine points = unwrapLine(line);
    if (closed && points.size() > 2) {
        // The closing edge, brought next to the last point.
        GeoPoint first = points.front();
        // For a ring around a pole the first point may lie a turn away: with -180 first and 170
        // last it moves to 180, so the closing edge is 10 degrees long and does not run across the
        // whole map.
        first.lonDeg += std::round((points.back().lonDeg - first.lonDeg) / 360) * 360;
        points.push_back(first);
    }
    std::vector<Segment> segments;
    if (points.size() < 2) return segments;
    const LonRange range = lonRange(points);
    for (const double shiftDeg : longitudeShifts(p, range.low, range.high)) {
        PixelPoint previous{projectX(p, points[0].lonDeg + shiftDeg),
                            projectY(p, points[0].latDeg)};
        for (std::size_t i = 1; i < points.size(); ++i) {
            const PixelPoint next{projectX(p, points[i].lonDeg + shiftDeg),
                                  projectY(p, points[i].latDeg)};
            Segment s;
            if (clipSegment(previous, next, p.maxX, p.maxY, s)) {
                // On a small map many steps fall within one pixel. Such a one-pixel segment is
                // dropped when the previous segment already ends on that pixel, but kept when it
                // stands alone, so tiny shapes still leave a mark.
                if (segments.empty() || s.x1 != s.x2 || s.y1 != s.y2 ||
                    segments.back().x2 != s.x1 || segments.back().y2 != s.y1)
                    segments.push_back(s);
            }
            // The unclipped point is carried on, even after a step that was off the screen, so the
            // next step keeps its true direction.
            previous = next;
        }
    }
    return segments;
}

// Measures the unwrapped outline, so a shape across the 180th meridian is not taken for one as
// wide as the world. Holes and the screen's edges play no part. With the default scales, 2 degrees
// by 1 degree gives about 3.56 by 1.94 pixels, so 3.56.
double polygonPixelSize(const Projection& p, const GeoPolygon& polygon) {
    if (polygon.rings.empty()) return 0;
    const GeoLine outline = unwrapLine(polygon.rings.front());
    const LonRange r = lonRange(outline);
    double latLow = 90, latHigh = -90;
    for (const GeoPoint& point : outline) {
        latLow = std::min(latLow, point.latDeg);
        latHigh = std::max(latHigh, point.latDeg);
    }
    return std::max((r.high - r.low) * p.scaleX, (latHigh - latLow) * p.scaleY);
}

} // namespace mkmap
