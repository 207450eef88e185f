#pragma once

#include "platform/AudioRecorder.h"
#include "platform/MainQueue.h"
#include "platform/MicrophoneAccess.h"
#include "platform/TimerHandle.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Recorded dictation: the microphone into a WAV file (16 kHz, mono, 16-bit
// little-endian integers) while the user speaks, handed back whole as
// base64 text when they stop. One recording at a time; a second start
// throws the first away. Recordings live in a folder of the user's own
// (made 0700), each file created new with mode 0600, and never outlive the
// recording: finish and cancel delete it, and launch removes any left by a
// crash. A recording stops by itself after 120 s; finish still returns it.
// Main thread; the recorder's audio thread writes only into the recording
// it was handed at start. Destruction cancels the recording.
class VoiceInput {
public:
    static constexpr std::size_t kMinimumBytes = 4096;
    static constexpr Seconds kCeiling{120.0};
    static constexpr const char* kFilePrefix = "zelkor-dump-";

    VoiceInput(MainQueue& queue, AudioRecorder& recorder, MicrophoneAccess& microphone, std::filesystem::path folder);
    ~VoiceInput();
    VoiceInput(const VoiceInput&) = delete;
    VoiceInput& operator=(const VoiceInput&) = delete;

    // On the main queue, once.
    void requestAccess(std::function<void(bool granted)> done) { microphone_.requestAccess(std::move(done)); }
    // False when the file cannot be made or the recorder does not start;
    // nothing is recording then.
    bool start();
    // The recording as base64 when it holds more than 4096 bytes; none
    // without one. The file is gone afterwards either way.
    std::optional<std::string> finish();
    void cancel();
    bool recording() const { return recording_ != nullptr; }

    // Deletes recordings a crash left behind in `folder`.
    static void removeLeftovers(const std::filesystem::path& folder);

    struct Recording;

private:
    // Stops the recorder and writes the final sizes into the header.
    void stopRecorder();

    MainQueue& queue_;
    AudioRecorder& recorder_;
    MicrophoneAccess& microphone_;
    std::filesystem::path folder_;
    std::shared_ptr<Recording> recording_;
    bool capturing_ = false;
    TimerHandle ceiling_; // a member: dies with this object, so it may capture `this`
};
