#include "host/x11/alsa_tone.h"

#include "host/native/shared_library.h"

#include <alsa/asoundlib.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform::alsa {

namespace {

constexpr unsigned AudioRate = 44100;
constexpr unsigned LatencyUs = 30'000;
constexpr int16_t ToneAmplitude = 2500;
constexpr std::size_t ChunkFrames = 512;
// A speaker silent this long lets go of the device and the sound library: a clock that beeped
// once at its start does not keep them for the rest of its run.
constexpr auto IdleClose = std::chrono::seconds(10);

struct AlsaLibrary {
    void* handle = nullptr;
    decltype(&::snd_pcm_open) open = nullptr;
    decltype(&::snd_pcm_nonblock) nonblock = nullptr;
    decltype(&::snd_pcm_set_params) setParams = nullptr;
    decltype(&::snd_pcm_writei) writei = nullptr;
    decltype(&::snd_pcm_recover) recover = nullptr;
    decltype(&::snd_pcm_prepare) prepare = nullptr;
    decltype(&::snd_pcm_drop) drop = nullptr;
    decltype(&::snd_pcm_close) close = nullptr;
    decltype(&::snd_config_update_free_global) freeConfiguration = nullptr;
};

AlsaLibrary alsa;

bool loadAlsaLibrary() {
    alsa.handle = openLibrary("libasound.so.2");
    if (alsa.handle == nullptr) return false;
    return bindFunctions(alsa.handle, {{alsa.open, "snd_pcm_open"},
                                       {alsa.nonblock, "snd_pcm_nonblock"},
                                       {alsa.setParams, "snd_pcm_set_params"},
                                       {alsa.writei, "snd_pcm_writei"},
                                       {alsa.recover, "snd_pcm_recover"},
                                       {alsa.prepare, "snd_pcm_prepare"},
                                       {alsa.drop, "snd_pcm_drop"},
                                       {alsa.close, "snd_pcm_close"},
                                       {alsa.freeConfiguration, "snd_config_update_free_global"}});
}

// The library's parsed configuration and its pages go with it; the heap's pages the
// configuration held go back to the system.
void unloadAlsaLibrary() {
    if (alsa.freeConfiguration != nullptr) alsa.freeConfiguration();
    if (alsa.handle != nullptr) closeLibrary(alsa.handle);
    alsa = AlsaLibrary{};
    malloc_trim(0);
}

// The device and the thread that feeds it; the thread sleeps while the speaker is silent and
// ends, closing the device, when it has been silent for a while or the device fails.
struct Tone {
    std::mutex lock;
    std::condition_variable changed;
    snd_pcm_t* device = nullptr; // open while the feeder runs
    std::thread feeder;
    bool hasFeederEnded = false; // to be joined before the device opens again
    bool isUnavailable = false;  // no device, or it failed: silent from then on
    int frequencyHz = 0;
    bool isClosing = false;
};

Tone state;

// One chunk of the square wave, its phase carried on from the last.
void fillChunk(std::array<int16_t, ChunkFrames>& samples, int frequencyHz, double& phase) {
    for (int16_t& sample : samples) {
        phase += static_cast<double>(frequencyHz) / AudioRate;
        if (phase >= 1) phase -= 1;
        sample = phase < 0.5 ? ToneAmplitude : static_cast<int16_t>(-ToneAmplitude);
    }
}

// Under the lock.
void closeDevice() {
    alsa.close(state.device);
    state.device = nullptr;
    unloadAlsaLibrary();
    state.hasFeederEnded = true;
}

void feed() {
    std::array<int16_t, ChunkFrames> samples{};
    double phase = 0;
    std::unique_lock<std::mutex> guard(state.lock);
    for (;;) {
        const bool isWanted = state.changed.wait_for(
            guard, IdleClose, [] { return state.frequencyHz > 0 || state.isClosing; });
        if (!isWanted || state.isClosing) break;
        alsa.prepare(state.device);
        bool hasFailed = false;
        while (state.frequencyHz > 0 && !state.isClosing && !hasFailed) {
            fillChunk(samples, state.frequencyHz, phase);
            guard.unlock();
            snd_pcm_sframes_t written = alsa.writei(state.device, samples.data(), ChunkFrames);
            if (written < 0) written = alsa.recover(state.device, static_cast<int>(written), 1);
            guard.lock();
            hasFailed = written < 0;
        }
        // A stopped tone stops at once, not when the buffered part has played.
        alsa.drop(state.device);
        if (hasFailed) {
            state.isUnavailable = true;
            break;
        }
    }
    closeDevice();
}

bool openDevice() {
    if (!loadAlsaLibrary()) {
        unloadAlsaLibrary();
        return false;
    }
    snd_pcm_t* device = nullptr;
    // Opened without waiting for a busy device, then written to with blocking writes.
    if (alsa.open(&device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        unloadAlsaLibrary();
        return false;
    }
    if (alsa.nonblock(device, 0) < 0 ||
        alsa.setParams(device, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, AudioRate, 1,
                       LatencyUs) < 0) {
        alsa.close(device);
        unloadAlsaLibrary();
        return false;
    }
    state.device = device;
    return true;
}

// A machine without sound makes the sound library and its plugins talk on standard error;
// the speaker is simply silent then.
bool openDeviceQuietly() {
    std::fflush(stderr);
    const int savedError = ::dup(2);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere >= 0) ::dup2(nowhere, 2);
    const bool isOpen = openDevice();
    if (savedError >= 0) {
        ::dup2(savedError, 2);
        ::close(savedError);
    }
    if (nowhere >= 0) ::close(nowhere);
    return isOpen;
}

void joinEndedFeeder(std::unique_lock<std::mutex>& guard) {
    if (!state.hasFeederEnded) return;
    guard.unlock();
    state.feeder.join();
    guard.lock();
    state.hasFeederEnded = false;
}

} // namespace

void tone(int frequencyHz) {
    std::unique_lock<std::mutex> guard(state.lock);
    joinEndedFeeder(guard);
    if (state.device == nullptr) {
        if (state.isUnavailable || frequencyHz <= 0) return;
        if (!openDeviceQuietly()) {
            state.isUnavailable = true;
            return;
        }
        state.feeder = std::thread(feed);
    }
    state.frequencyHz = frequencyHz;
    state.changed.notify_one();
}

void closeTone() {
    std::unique_lock<std::mutex> guard(state.lock);
    if (state.device != nullptr) {
        state.isClosing = true;
        state.changed.notify_one();
        guard.unlock();
        state.feeder.join();
        guard.lock();
    } else {
        joinEndedFeeder(guard);
    }
    state.hasFeederEnded = false;
    state.isClosing = false;
    state.isUnavailable = false;
    state.frequencyHz = 0;
}

} // namespace platform::alsa
