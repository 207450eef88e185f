#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The microphone as 16 kHz mono signed 16-bit samples. start() hands each
// block of samples to `onSamples` on the audio thread, in order; stop()
// returns only once no call of `onSamples` runs or will run, so what it
// captured may then be touched on the main thread. Main thread.
class AudioRecorder {
public:
    static constexpr int kSampleRate = 16000;
    using Samples = std::function<void(const std::int16_t* samples, std::size_t count)>;

    virtual ~AudioRecorder() = default;

    // False when no input can be opened; nothing runs then.
    virtual bool start(Samples onSamples) = 0;
    // Stops a running capture; a stopped recorder is left as it is.
    virtual void stop() = 0;
};
