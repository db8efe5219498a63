// The speaker on the host's sound device: a square wave while a tone is due. The sound library
// is opened with the first tone, so a run that never sounds one never loads it.
#pragma once

namespace platform::alsa {

// Sounds a square wave of frequencyHz; 0 stops it. Without a sound device it stays silent.
void tone(int frequencyHz);

// Stops the tone and closes the device.
void closeTone();

} // namespace platform::alsa
