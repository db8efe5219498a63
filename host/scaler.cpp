#include "host/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <pixman.h>
#include <vector>

namespace platform {

namespace {

// The target is drawn in tiles of at most this side: the pre-scaled pixels a tile needs stay
// small, and pixman's fixed-point steps cannot drift across a tile.
constexpr int TileSide = 256;

// One axis of the scaling.
struct Step {
    int factor = 1;   // each screen pixel repeated this often
    double ratio = 1; // pre-scaled pixels a target pixel; at least 1 when the area is larger
};

// The pre-scale is the whole number at or just above the scale, so the bilinear step shrinks.
Step stepFor(int screenSide, int areaSide) {
    const int factor = std::max(1, (areaSide + screenSide - 1) / screenSide);
    return {factor, static_cast<double>(screenSide) * factor / areaSide};
}

// The pre-scaled pixels that target pixels [first, last) of the area sample, with one to
// spare on each side, inside [0, side).
void sampledRange(const Step& step, int side, int first, int last, int& from, int& to) {
    from = static_cast<int>(std::floor(step.ratio * (first + 0.5) - 0.5)) - 1;
    to = static_cast<int>(std::floor(step.ratio * (last - 0.5) - 0.5)) + 2;
    from = std::clamp(from, 0, side - 1);
    to = std::clamp(to, 0, side - 1);
}

pixman_fixed_t toFixed(double value) {
    return static_cast<pixman_fixed_t>(std::lround(value * pixman_fixed_1));
}

void fillBlack(uint32_t* row, int from, int to) {
    if (to > from) std::fill(row + from, row + to, 0u);
}

uint32_t* rowAt(uint32_t* rows, int strideBytes, int row) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rows) +
                                       static_cast<std::ptrdiff_t>(row) * strideBytes);
}

// Pre-scaled pixels [fromX, toX] x [fromY, toY] of the rows the area shows, row by row.
void preScale(const ScreenPixels& screen, const PictureArea& area, const Step& stepX,
              const Step& stepY, int fromX, int toX, int fromY, int toY,
              std::vector<uint32_t>& patch) {
    const int width = toX - fromX + 1;
    patch.resize(static_cast<std::size_t>(width) * (toY - fromY + 1));
    int previousSourceRow = -1;
    for (int y = fromY; y <= toY; ++y) {
        uint32_t* target = &patch[static_cast<std::size_t>(y - fromY) * width];
        const int sourceRow = screenRowOf(area, y / stepY.factor);
        if (sourceRow == previousSourceRow) {
            std::memcpy(target, target - width, static_cast<std::size_t>(width) * 4);
            continue;
        }
        const uint32_t* source = &screen[static_cast<std::size_t>(sourceRow) * ScreenWidth];
        for (int x = fromX; x <= toX; ++x) target[x - fromX] = source[x / stepX.factor];
        previousSourceRow = sourceRow;
    }
}

// The bilinear step in fixed point: positions in 1/65536 of a pre-scaled pixel, weights in
// 1/128 of one.
constexpr int64_t FixedOne = 1 << 16;
constexpr int WeightBits = 7;
constexpr int WeightOne = 1 << WeightBits;
static_assert(WeightOne == BlendWeightOne);

// The taps of target pixels [lo, hi) of one axis, tile by tile as scaleScreenRows draws them:
// a tile's first pixel centre goes through its transform (rounded to the nearest 1/65536), each
// next pixel adds the scale, and the sample point is half a pixel before that. A position
// outside the tile's patch takes its edge, as the pad repeat does.
void buildAxisTaps(int screenSide, int areaOrigin, int areaSide, int lo, int hi,
                   std::vector<AxisTap>& taps) {
    taps.assign(static_cast<std::size_t>(hi - lo), AxisTap{});
    const Step step = stepFor(screenSide, areaSide);
    for (int tile = lo; tile < hi; tile += TileSide) {
        const int length = std::min(TileSide, hi - tile);
        const int areaPosition = tile - areaOrigin;
        int from = 0, to = 0;
        sampledRange(step, screenSide * step.factor, areaPosition, areaPosition + length, from, to);
        const int64_t unit = toFixed(step.ratio);
        const int64_t start = toFixed(step.ratio * areaPosition - from) +
                              ((unit * (FixedOne / 2) + FixedOne / 2) >> 16) - FixedOne / 2;
        const auto screenPixel = [&](int64_t patchPixel) {
            return static_cast<int16_t>((std::clamp<int64_t>(patchPixel, 0, to - from) + from) /
                                        step.factor);
        };
        for (int i = 0; i < length; ++i) {
            const int64_t position = start + unit * i;
            const int64_t whole = position >> 16; // rounds down, also below 0
            AxisTap& tap = taps[static_cast<std::size_t>(tile - lo + i)];
            tap.first = screenPixel(whole);
            tap.second = screenPixel(whole + 1);
            tap.weight = static_cast<uint8_t>((position >> (16 - WeightBits)) & (WeightOne - 1));
            // Two taps of one screen pixel blend it with itself: it takes that pixel alone.
            if (tap.first == tap.second) tap.weight = 0;
        }
    }
}

// For each screen pixel of the axis, the target pixels whose tap takes it with a weight.
void buildAxisReach(const std::vector<AxisTap>& taps, int lo, int screenSide,
                    std::vector<AxisReach>& reach) {
    reach.assign(static_cast<std::size_t>(screenSide), AxisReach{});
    const auto extend = [&reach](int pixel, int target) {
        AxisReach& r = reach[static_cast<std::size_t>(pixel)];
        if (r.firstTarget == r.endTarget) r.firstTarget = target;
        r.endTarget = target + 1;
    };
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const int target = lo + static_cast<int>(i);
        extend(taps[i].first, target);
        if (taps[i].weight != 0) extend(taps[i].second, target);
    }
}

// The targets reached by screen pixels [first, end) of one axis: from the first of them that
// reaches any to the last, as the taps run in order.
AxisReach reachOfRange(const std::vector<AxisReach>& reach, int first, int end) {
    first = std::max(first, 0);
    end = std::min<int>(end, static_cast<int>(reach.size()));
    while (first < end && reach[static_cast<std::size_t>(first)].isEmpty()) ++first;
    while (end > first && reach[static_cast<std::size_t>(end - 1)].isEmpty()) --end;
    if (first == end) return {};
    return {reach[static_cast<std::size_t>(first)].firstTarget,
            reach[static_cast<std::size_t>(end - 1)].endTarget};
}

// Red and blue of 0xRRGGBB 32 bits apart, so that weighted sums of four stay apart.
uint64_t redAndBlue(uint32_t colour) {
    return (static_cast<uint64_t>(colour & 0xFF0000) << 16) | (colour & 0xFF);
}

uint32_t green(uint32_t colour) {
    return (colour >> 8) & 0xFF;
}

// The blend of two rows, each channel's weighted sum in 1/128 rounded down: what the bilinear
// step gives where the columns take one screen pixel each.
uint32_t blendTwo(uint32_t upper, uint32_t lower, uint32_t weightLower) {
    const uint32_t weightUpper = WeightOne - weightLower;
    const uint32_t redBlue =
        (((upper & 0xFF00FF) * weightUpper + (lower & 0xFF00FF) * weightLower) >> WeightBits) &
        0xFF00FF;
    const uint32_t greenPart =
        (((upper & 0xFF00) * weightUpper + (lower & 0xFF00) * weightLower) >> WeightBits) & 0xFF00;
    return redBlue | greenPart;
}

const std::array<uint32_t, 256>& rowBlendsFor(IndexColours& colours, int weight) {
    auto& blends = colours.rowBlends[static_cast<std::size_t>(weight)];
    if (colours.hasRowBlends[static_cast<std::size_t>(weight)]) return blends;
    for (int pair = 0; pair < 256; ++pair)
        blends[pair] = blendTwo(colours.colours[pair >> 4], colours.colours[pair & 15],
                                static_cast<uint32_t>(weight));
    colours.hasRowBlends[static_cast<std::size_t>(weight)] = true;
    return blends;
}

// One row of the area: each target pixel blends four screen pixels, each channel's weighted
// sum in 1/16384 rounded down. The two rows' sum for each screen column is made once; a pixel
// that takes one screen column is that column's blend of the two rows.
void blendFourRow(const uint8_t* upper, const uint8_t* lower, const ScreenColours& colours,
                  const std::array<uint32_t, 256>& rowBlends, uint32_t weightLower,
                  const AxisTap* taps, int count, uint32_t* out) {
    const int first = taps[0].first, last = taps[count - 1].second; // the taps run in order
    std::array<uint64_t, ScreenWidth> redBlue;
    std::array<uint32_t, ScreenWidth> greens;
    const uint32_t weightUpper = WeightOne - weightLower;
    for (int column = first; column <= last; ++column) {
        const uint32_t a = colours[upper[column]], b = colours[lower[column]];
        redBlue[column] = redAndBlue(a) * weightUpper + redAndBlue(b) * weightLower;
        greens[column] = green(a) * weightUpper + green(b) * weightLower;
    }
    for (int i = 0; i < count; ++i) {
        const AxisTap& tap = taps[i];
        if (tap.weight == 0) {
            out[i] = rowBlends[upper[tap.first] << 4 | lower[tap.first]];
            continue;
        }
        const uint32_t right = tap.weight, left = WeightOne - right;
        const uint64_t rb = redBlue[tap.first] * left + redBlue[tap.second] * right;
        const uint32_t g = greens[tap.first] * left + greens[tap.second] * right;
        out[i] = static_cast<uint32_t>((rb >> (2 * WeightBits + 16)) & 0xFF0000) |
                 ((g >> (2 * WeightBits)) << 8) |
                 static_cast<uint32_t>((rb >> (2 * WeightBits)) & 0xFF);
    }
}

// The shape of the whole screen, width to height.
struct Ratio {
    int64_t width = 4, height = 3;
};
constexpr Ratio ratioOf(Aspect aspect) {
    return aspect == Aspect::square ? Ratio{ScreenWidth, ScreenHeight} : Ratio{4, 3};
}

int ceilDiv(int64_t numerator, int64_t denominator) {
    return static_cast<int>((numerator + denominator - 1) / denominator);
}

// A fill of a target wider than the picture, as wide as the target: whole rows of the map are
// cut, as many from its top as from its bottom, until the rows left and the legend are about
// as tall as the target; what is over by a fraction of a row goes at the top.
PictureArea cutMapRows(int targetWidth, int targetHeight, const Ratio& ratio, int legendRows) {
    PictureArea area;
    area.legendRows = legendRows;
    area.width = targetWidth;
    // Screen rows the target holds at this width.
    const double fittingRows = static_cast<double>(targetHeight) * ratio.width * ScreenHeight /
                               (static_cast<double>(targetWidth) * ratio.height);
    const int mapRows = ScreenHeight - legendRows;
    area.cutRows = std::clamp(static_cast<int>(std::floor((ScreenHeight - fittingRows) / 2)), 0,
                              (mapRows - 1) / 2);
    area.height = ceilDiv(static_cast<int64_t>(shownRows(area)) * targetWidth * ratio.height,
                          ratio.width * ScreenHeight);
    area.y = targetHeight - area.height;
    return area;
}

} // namespace

PictureArea pictureArea(int targetWidth, int targetHeight, FitMode mode, Aspect aspect,
                        int legendRows) {
    const Ratio ratio = ratioOf(aspect);
    const bool isWider = targetWidth * ratio.height > targetHeight * ratio.width;
    if (mode == FitMode::fill && isWider && legendRows > 0)
        return cutMapRows(targetWidth, targetHeight, ratio, legendRows);
    PictureArea area;
    if (mode == FitMode::letterbox) {
        area.width = targetWidth;
        area.height = static_cast<int>(targetWidth * ratio.height / ratio.width);
        if (area.height > targetHeight) {
            area.height = targetHeight;
            area.width = static_cast<int>(targetHeight * ratio.width / ratio.height);
        }
    } else if (isWider) {
        area.width = targetWidth;
        area.height = ceilDiv(targetWidth * ratio.height, ratio.width);
    } else {
        area.height = targetHeight;
        area.width = ceilDiv(targetHeight * ratio.width, ratio.height);
    }
    area.x = (targetWidth - area.width) / 2;
    area.y = (targetHeight - area.height) / 2;
    return area;
}

int shownRows(const PictureArea& area) {
    return ScreenHeight - 2 * area.cutRows;
}

int screenRowOf(const PictureArea& area, int shownRow) {
    const int mapRowsShown = ScreenHeight - area.legendRows - 2 * area.cutRows;
    return shownRow < mapRowsShown ? shownRow + area.cutRows : shownRow + 2 * area.cutRows;
}

void scaleScreenRows(const ScreenPixels& screen, const PictureArea& area, int targetWidth,
                     int firstRow, int rowCount, uint32_t* rows, int strideBytes) {
    const int left = std::clamp(area.x, 0, targetWidth);
    const int right = std::clamp(area.x + area.width, left, targetWidth);
    const int top = std::clamp(area.y, firstRow, firstRow + rowCount);
    const int bottom = std::clamp(area.y + area.height, top, firstRow + rowCount);
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        uint32_t* target = rowAt(rows, strideBytes, row - firstRow);
        if (row < top || row >= bottom || left == right) {
            fillBlack(target, 0, targetWidth);
            continue;
        }
        fillBlack(target, 0, left);
        fillBlack(target, right, targetWidth);
    }
    if (left == right || top == bottom) return;

    const Step stepX = stepFor(ScreenWidth, area.width);
    const Step stepY = stepFor(shownRows(area), area.height);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, targetWidth, rowCount, rows, strideBytes);
    std::vector<uint32_t> patch;
    for (int tileY = top; tileY < bottom; tileY += TileSide) {
        const int tileHeight = std::min(TileSide, bottom - tileY);
        const int areaY = tileY - area.y;
        int fromY = 0, toY = 0;
        sampledRange(stepY, shownRows(area) * stepY.factor, areaY, areaY + tileHeight, fromY, toY);
        for (int tileX = left; tileX < right; tileX += TileSide) {
            const int tileWidth = std::min(TileSide, right - tileX);
            const int areaX = tileX - area.x;
            int fromX = 0, toX = 0;
            sampledRange(stepX, ScreenWidth * stepX.factor, areaX, areaX + tileWidth, fromX, toX);
            preScale(screen, area, stepX, stepY, fromX, toX, fromY, toY, patch);
            const int patchWidth = toX - fromX + 1;
            pixman_image_t* source = pixman_image_create_bits(
                PIXMAN_x8r8g8b8, patchWidth, toY - fromY + 1, patch.data(), patchWidth * 4);
            // Target pixel centre (i + 0.5) of the tile samples the patch at
            // ratio * (area position + 0.5) - patch origin.
            pixman_transform_t transform{};
            transform.matrix[0][0] = toFixed(stepX.ratio);
            transform.matrix[0][2] = toFixed(stepX.ratio * areaX - fromX);
            transform.matrix[1][1] = toFixed(stepY.ratio);
            transform.matrix[1][2] = toFixed(stepY.ratio * areaY - fromY);
            transform.matrix[2][2] = pixman_fixed_1;
            pixman_image_set_transform(source, &transform);
            pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, tileX,
                                     tileY - firstRow, tileWidth, tileHeight);
            pixman_image_unref(source);
        }
    }
    pixman_image_unref(target);
}

void buildScaleMap(ScaleMap& map, int width, int height, const PictureArea& area) {
    map.width = width;
    map.height = height;
    map.left = std::clamp(area.x, 0, width);
    map.right = std::clamp(area.x + area.width, map.left, width);
    map.top = std::clamp(area.y, 0, height);
    map.bottom = std::clamp(area.y + area.height, map.top, height);
    buildAxisTaps(ScreenWidth, area.x, area.width, map.left, map.right, map.columns);
    buildAxisTaps(shownRows(area), area.y, area.height, map.top, map.bottom, map.rows);
    for (AxisTap& tap : map.rows) {
        tap.first = static_cast<int16_t>(screenRowOf(area, tap.first));
        tap.second = static_cast<int16_t>(screenRowOf(area, tap.second));
    }
    buildAxisReach(map.columns, map.left, ScreenWidth, map.columnReach);
    map.byteReach.resize(ScreenWidth / 8);
    for (std::size_t byte = 0; byte < map.byteReach.size(); ++byte)
        map.byteReach[byte] = reachOfRange(map.columnReach, static_cast<int>(byte) * 8,
                                           static_cast<int>(byte) * 8 + 8);
    map.areColumnsWhole = true;
    map.areColumnsScreenColumns = true;
    for (std::size_t i = 0; i < map.columns.size(); ++i) {
        map.areColumnsWhole = map.areColumnsWhole && map.columns[i].weight == 0;
        map.areColumnsScreenColumns =
            map.areColumnsWhole &&
            map.columns[i].first == map.columns[0].first + static_cast<int>(i);
    }
}

AxisReach columnsReached(const ScaleMap& map, int first, int end) {
    return reachOfRange(map.columnReach, first, end);
}

AxisReach bytesReached(const ScaleMap& map, int firstByte, int endByte) {
    return reachOfRange(map.byteReach, firstByte, endByte);
}

void setIndexColours(IndexColours& indexColours, const ScreenColours& colours) {
    if (indexColours.colours == colours) return;
    indexColours.colours = colours;
    indexColours.hasRowBlends.fill(false);
}

void scaleIndexedSpans(const ScreenIndexes& indexes, IndexColours& colours, const ScaleMap& map,
                       int y, const AxisReach* spans, int spanCount, uint32_t* row) {
    const AxisTap& tapY = map.rows[static_cast<std::size_t>(y - map.top)];
    const uint8_t* upper = &indexes[static_cast<std::size_t>(tapY.first) * ScreenWidth];
    const uint8_t* lower = &indexes[static_cast<std::size_t>(tapY.second) * ScreenWidth];
    const std::array<uint32_t, 256>& blends = rowBlendsFor(colours, tapY.weight);
    for (int span = 0; span < spanCount; ++span) {
        const int left = std::max(spans[span].firstTarget, map.left);
        const int right = std::min(spans[span].endTarget, map.right);
        if (left >= right) continue;
        const AxisTap* tapsX = &map.columns[static_cast<std::size_t>(left - map.left)];
        const int count = right - left;
        uint32_t* out = row + left;
        if (map.areColumnsScreenColumns) {
            const int first = tapsX[0].first;
            for (int i = 0; i < count; ++i)
                out[i] = blends[upper[first + i] << 4 | lower[first + i]];
        } else if (map.areColumnsWhole) {
            for (int i = 0; i < count; ++i) {
                const int column = tapsX[i].first;
                out[i] = blends[upper[column] << 4 | lower[column]];
            }
        } else {
            blendFourRow(upper, lower, colours.colours, blends, tapY.weight, tapsX, count, out);
        }
    }
}

void scaleIndexedRect(const ScreenIndexes& indexes, IndexColours& colours, const ScaleMap& map,
                      const PixelRect& rect, uint32_t* rows, int strideBytes) {
    const int rectRight = rect.x + rect.width;
    const int left = std::clamp(map.left, rect.x, rectRight);
    const int right = std::clamp(map.right, left, rectRight);
    const AxisReach inside{left, right};
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        uint32_t* target = rowAt(rows, strideBytes, y);
        if (y < map.top || y >= map.bottom || left == right) {
            fillBlack(target, rect.x, rectRight);
            continue;
        }
        fillBlack(target, rect.x, left);
        fillBlack(target, right, rectRight);
        scaleIndexedSpans(indexes, colours, map, y, &inside, 1, target);
    }
}

} // namespace platform
