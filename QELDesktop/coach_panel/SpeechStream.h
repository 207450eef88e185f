#pragma once

#include "platform/AudioRecorder.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/MicrophoneAccess.h"
#include "platform/SpeechRecognizer.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Live dictation: the microphone fed to the recogniser while the user
// speaks, the text so far and the input level handed back as they change,
// and a ceiling of 120 s. One session at a time. Main thread: every
// callback runs later on the main queue, only while the stream exists, and
// never for a session that has stopped. The audio thread touches only what
// the session was handed at its start. Destruction stops the session.
class SpeechStream {
public:
    enum class Failure { denied, unavailable, engine };
    static constexpr Seconds kCeiling{120.0};
    static constexpr Seconds kCeilingCheck{1.0};

    struct Callbacks {
        std::function<void(const std::string& text)> onPartial;
        std::function<void(double level)> onLevel;
        std::function<void(const std::string& text)> onCeiling;
        std::function<void(Failure)> onFailure;
    };

    // No recogniser: live dictation is unavailable.
    SpeechStream(MainQueue& queue, const Clock& clock, AudioRecorder& recorder, MicrophoneAccess& microphone, SpeechRecognizer* recognizer);
    ~SpeechStream();
    SpeechStream(const SpeechStream&) = delete;
    SpeechStream& operator=(const SpeechStream&) = delete;

    bool recognizerAvailable() const { return recognizer_ && recognizer_->available(); }
    // The microphone's permission; on the main queue, once.
    void requestAccess(std::function<void(bool granted)> done) { microphone_.requestAccess(std::move(done)); }
    // Stops any session first. The failure, when it cannot start; nothing is
    // running then. The recogniser here takes no contextual strings; they
    // are accepted for a recogniser that does.
    std::optional<Failure> start(const std::vector<std::string>& contextualStrings, Callbacks callbacks);
    // Ends the session at once; no callback follows.
    void stop();
    bool isRunning() const { return running_; }

    // The level of a buffer, 0 to 1: -60 dB full scale or below is 0, full
    // scale is 1.
    static double rms(std::span<const float> samples);

    struct Shared;

private:
    void heard(std::uint64_t session, const std::string& text);
    void failed(std::uint64_t session);
    void checkCeiling();

    MainQueue& queue_;
    const Clock& clock_;
    AudioRecorder& recorder_;
    MicrophoneAccess& microphone_;
    SpeechRecognizer* recognizer_;
    Callbacks callbacks_;
    std::shared_ptr<SpeechRecognizer::Session> session_;
    std::string transcript_;
    MonoTime startedAt_{};
    bool heardSomething_ = false;
    bool running_ = false;
    std::uint64_t generation_ = 0;
    TimerHandle ceilingTimer_; // a member: dies with this object, so it may capture `this`
    LifetimeToken lifetime_;   // last
};
