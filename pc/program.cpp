// A program's run on the PC: its parameters, the reported coprocessor, the end of each display
// pass.
#include "pc/program.h"

#include <utility>

#include "pc/adapter.h"
#include "pc/backend.h"
#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/exitchain.h"
#include "pc/textscreen.h"

namespace platform {

namespace {

std::vector<std::string> parameters;
fpu::Coprocessor coprocessor = fpu::Coprocessor::i80387;
// At 0, endOfPass leaves the clock alone.
double clockStepSeconds = 0;
long passCount = 0;

} // namespace

// The break check comes after the backend's turn, so it sees whatever that turn took in.
void pump() {
    if (backend.pump != nullptr) backend.pump();
    dos::checkUserBreak();
}

// Values given to setParameters, setCoprocessor and setClockStep are lost here, so they must be
// set after a reset.
void resetPc() {
    adapter::resetCard();
    resetTextScreen();
    input = InputState{};
    resetClock();
    speaker = SpeakerState{};
    parameters.clear();
    coprocessor = fpu::Coprocessor::i80387;
    clockStepSeconds = 0;
    passCount = 0;
}

void setParameters(std::vector<std::string> programParameters) {
    parameters = std::move(programParameters);
}

void setCoprocessor(fpu::Coprocessor chosen) {
    coprocessor = chosen;
}

void setClockStep(double seconds) {
    clockStepSeconds = seconds;
}

// The count and the clock move first, so the backend's calls already see this pass as ended and
// its time as gone by.
void endOfPass() {
    ++passCount;
    if (clockStepSeconds != 0) advanceClock(clockStepSeconds);
    pump();
    if (backend.endOfPass != nullptr) backend.endOfPass();
}

long passesEnded() {
    return passCount;
}

} // namespace platform

namespace dos {

int paramCount() {
    return static_cast<int>(platform::parameters.size());
}

std::string paramStr(int index) {
    // Of two parameters, index 2 reads element 1, while 0 and 3 give an empty string.
    if (index < 1 || index > paramCount()) return {};
    return platform::parameters[static_cast<std::size_t>(index - 1)];
}

} // namespace dos

namespace fpu {

Coprocessor detect() {
    return platform::coprocessor;
}

} // namespace fpu
