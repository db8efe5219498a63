// A small program on the PC and the host for their end-to-end tests: it draws passes on two
// pages, takes keys, a typed line and the pointer, and ends normally, by a run-time error or
// by a break, as the clock does.
//   q or Esc  end            t  ask for a name on the text screen
//   e         run-time error 5   p  pointer mode until a button or Esc
//   k         the codes of the keys typed until Esc, on standard output
//   b         a beep of a fifth of a second
// With the parameter "still" every pass draws the same picture until the clock's second moves.
#include <string>

#include "host/start.h"
#include "pc/pc.h"

namespace {

dos::ExitHandler previousHandler = nullptr;
int markX = -1, markY = -1;
bool isStill = false; // parameter "still": the same picture every pass until the clock moves

void demoEnd() {
    dos::exitProc = previousHandler;
    bios::setVideoMode(adapter::TextMode);
    if (dos::exitCode > 0 && dos::exitCode != dos::UserBreakCode)
        console::writeLine("demo: abnormal end, code " + std::to_string(dos::exitCode));
}

void setGraphics(uint8_t index, uint8_t value) {
    adapter::outWord(adapter::GraphicsIndexPort, static_cast<uint16_t>(index | value << 8));
}

// Fills bytes [first, first + count) of every row y0..y1 of the page in a colour.
void fill(uint16_t page, int y0, int y1, int firstByte, int byteCount, uint8_t colour) {
    setGraphics(adapter::SetResetIndex, colour);
    setGraphics(adapter::EnableSetResetIndex, 0x0F);
    for (int y = y0; y <= y1; ++y)
        for (int b = firstByte; b < firstByte + byteCount; ++b) {
            const auto offset = static_cast<uint16_t>(page + y * adapter::RowBytes + b);
            adapter::readVideo(offset);
            adapter::writeVideo(offset, 0xFF);
        }
}

void drawPass(int page, int pass) {
    const uint16_t offset = page == 1 ? adapter::Page1Offset : adapter::Page0Offset;
    fill(offset, 0, 349, 0, 80, 1);                          // blue background
    fill(offset, 0, 19, 0, isStill ? 1 : pass % 80 + 1, 14); // grows by 8 pixels a pass
    const dos::DateTime now = dos::readDateTime();
    fill(offset, 30, 39, 0, now.second + 1, 12); // a bar as long as the clock's second
    if (markX >= 0) fill(offset, markY, markY, markX / 8, 1, 15);
}

void askName() {
    bios::setVideoMode(adapter::TextMode);
    console::setTextAttribute(0x1E);
    console::clearScreen();
    console::write("Name? ");
    const std::string name = console::readLine(20);
    console::writeLine("Hello, " + name + " \x03");
    console::write("press a key");
    console::waitForKey();
    while (console::keyPressed()) console::readKey();
    bios::setVideoMode(adapter::GraphicsMode);
}

void pointerMode() {
    mouse::Registers r;
    for (;;) {
        uint16_t buttons = 0;
        int x = markX < 0 ? 0 : markX, y = markY < 0 ? 0 : markY;
        if (mouse::isDriverInstalled()) {
            bios::waitForTickChange(bios::tickByte());
            r = {3, 0, 0, 0};
            mouse::interrupt(r);
            buttons = r.bx;
            x = r.cx;
            y = r.dx;
        }
        buttons |= (bios::shiftFlags() >> 2) & 3;
        while (console::keyPressed()) {
            const uint8_t key = console::readKey();
            if (key == 27) buttons |= 4;
            if (key == 0 && console::readKey() == 77) x += 8;
        }
        markX = x;
        markY = y;
        if (buttons != 0) return;
    }
}

void keyCodes() {
    std::string codes = "keys:";
    for (;;) {
        const uint8_t code = console::readKey();
        if (code == 27) break;
        codes += " " + std::to_string(code);
    }
    dos::writeStandardOutput(codes + "\n");
}

void body() {
    previousHandler = dos::exitProc;
    dos::exitProc = demoEnd;
    isStill = dos::paramCount() >= 1 && dos::paramStr(1) == "still";
    mouse::Registers r;
    if (mouse::isDriverInstalled()) mouse::interrupt(r);
    bios::setVideoMode(adapter::GraphicsMode);
    for (int pass = 0;; ++pass) {
        const int page = pass % 2;
        drawPass(page, pass);
        uint8_t key = ' ';
        if (console::keyPressed()) key = console::readKey();
        if (key == 0) key = console::readKey() == 59 ? '?' : ' ';
        bios::selectDisplayPage(page);
        platform::endOfPass();
        switch (key) {
        case 'q':
        case 27:
            dos::exitProc = previousHandler;
            bios::setVideoMode(adapter::TextMode);
            console::writeLine("demo: done after " + std::to_string(pass + 1) + " passes");
            return;
        case 't':
            askName();
            break;
        case 'e':
            throw dos::RunError(dos::AccessDenied, "denied");
        case 'p':
            pointerMode();
            break;
        case 'k':
            keyCodes();
            break;
        case 'b':
            speaker::toneOn(880);
            console::delay(200);
            speaker::toneOff();
            break;
        default:
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const platform::ProgramInfo info{"platform_demo", "Draws passes for the platform's tests.",
                                     "[WORD]..."};
    const int rc = platform::start(argc, argv, info);
    if (rc >= 0) return rc;
    return dos::runProgram(body);
}
