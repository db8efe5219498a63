#include "quivenal/display.h"

#include "ega/ega.h"
#include "quivenal/maploader.h"
#include "quivenal/palette.h"
#include "quivenal/state.h"

DisplaySwitch displaySwitch;

void resetDisplaySwitch() {
    displaySwitch = DisplaySwitch{};
}

namespace {

constexpr uint8_t AllPlanes = 15;
constexpr uint8_t ShadingPlane = 8;

void fillShadingPlane() {
    ega::fillPlanes(settings.screenMode == LightMode ? 15 : 0, ShadingPlane, ega::ReplaceFunction);
}

} // namespace

void switchDisplay(int flags) {
    if ((flags & GraphicsFlag) == 0) {
        // Page 1 keeps the picture on view across the text screen.
        if (state.page0Address && state.page1Address && displaySwitch.shownPage == 0)
            ega::copyPage(*state.page0Address, *state.page1Address, AllPlanes);
        ega::leaveGraphics();
    } else {
        if (displaySwitch.inGraphics != 1) {
            ega::enterGraphics();
            ega::setPages(1, 0);
            ega::setPalette(palette);
            if (state.page0Address && state.page1Address)
                ega::copyPage(*state.page1Address, *state.page0Address, AllPlanes);
        }
        displaySwitch.drawnPage = (flags & DrawPage1Flag) ? 1 : 0;
        displaySwitch.shownPage = (flags & ShowPage1Flag) ? 1 : 0;
        ega::setPages(displaySwitch.shownPage, displaySwitch.drawnPage);
        ega::setPalette(palette);
        ega::egaState.planeMask = ShadingPlane;
        // A map that brings its own colours keeps its plane 3.
        if ((flags & ResetShadingFlag) && !loadState.ownColoursMap) fillShadingPlane();
    }
    displaySwitch.inGraphics = flags & GraphicsFlag;
}

void setWriteFunction(int mode) {
    ega::egaState.writeFunction = mode == 2 ? ega::XorFunction : ega::ReplaceFunction;
    ega::setDrawingState(-1, -1);
}

void resetShadingPlane() {
    if (!loadState.ownColoursMap) {
        fillShadingPlane();
        return;
    }
    // The shading and the XOR marker of the last pass on this page go; the map's own
    // plane 3 comes back. LIGHT and DARK draw neither, so they leave the plane alone.
    if (settings.screenMode == NormMode || settings.screenMode == RevMode) restoreOwnPlane3();
}

void enterToolDisplay(uint8_t backgroundColour) {
    switchDisplay(GraphicsFlag | ResetShadingFlag);
    ega::egaState.planeMask = 15;
    ega::egaState.backgroundColour = backgroundColour;
    ega::egaState.colour = 15;
    setWriteFunction(0);
    ega::setDrawingState(-1, -1);
}
