#include "platform/scaler.h"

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

// Pre-scaled pixels [fromX, toX] x [fromY, toY] of the screen, row by row.
void preScale(const ScreenPixels& screen, const Step& stepX, const Step& stepY, int fromX, int toX,
              int fromY, int toY, std::vector<uint32_t>& patch) {
    const int width = toX - fromX + 1;
    patch.resize(static_cast<std::size_t>(width) * (toY - fromY + 1));
    int previousSourceRow = -1;
    for (int y = fromY; y <= toY; ++y) {
        uint32_t* target = &patch[static_cast<std::size_t>(y - fromY) * width];
        const int sourceRow = y / stepY.factor;
        if (sourceRow == previousSourceRow) {
            std::memcpy(target, target - width, static_cast<std::size_t>(width) * 4);
            continue;
        }
        const uint32_t* source = &screen[static_cast<std::size_t>(sourceRow) * ScreenWidth];
        for (int x = fromX; x <= toX; ++x) target[x - fromX] = source[x / stepX.factor];
        previousSourceRow = sourceRow;
    }
}

} // namespace

PictureArea pictureArea(int targetWidth, int targetHeight, FitMode mode) {
    PictureArea area;
    if (mode == FitMode::letterbox) {
        area.width = targetWidth;
        area.height = targetWidth * 3 / 4;
        if (area.height > targetHeight) {
            area.height = targetHeight;
            area.width = targetHeight * 4 / 3;
        }
    } else {
        area.width = targetWidth;
        area.height = (targetWidth * 3 + 3) / 4;
        if (area.height < targetHeight) {
            area.height = targetHeight;
            area.width = (targetHeight * 4 + 2) / 3;
        }
    }
    area.x = (targetWidth - area.width) / 2;
    area.y = (targetHeight - area.height) / 2;
    return area;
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
    const Step stepY = stepFor(ScreenHeight, area.height);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, targetWidth, rowCount, rows, strideBytes);
    std::vector<uint32_t> patch;
    for (int tileY = top; tileY < bottom; tileY += TileSide) {
        const int tileHeight = std::min(TileSide, bottom - tileY);
        const int areaY = tileY - area.y;
        int fromY = 0, toY = 0;
        sampledRange(stepY, ScreenHeight * stepY.factor, areaY, areaY + tileHeight, fromY, toY);
        for (int tileX = left; tileX < right; tileX += TileSide) {
            const int tileWidth = std::min(TileSide, right - tileX);
            const int areaX = tileX - area.x;
            int fromX = 0, toX = 0;
            sampledRange(stepX, ScreenWidth * stepX.factor, areaX, areaX + tileWidth, fromX, toX);
            preScale(screen, stepX, stepY, fromX, toX, fromY, toY, patch);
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

} // namespace platform
