/*
 * Runs one live dictation session at a time. start() checks the recogniser and the permission,
 * opens a recogniser session and starts the recorder with a capture closure that feeds audio and
 * posts level reports. Each session gets a new generation number, and the level, partial-text and
 * error paths compare it and running_ before acting, so they drop work from a stopped or replaced
 * session. lifetime_ guards the queued callbacks against the object's destruction, and a
 * one-second timer enforces the 120 s ceiling.
 */
#include "coach_panel/SpeechStream.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <cmath>

SpeechStream::SpeechStream(MainQueue& queue, const Clock& clock, AudioRecorder& recorder, MicrophoneAccess& microphone, SpeechRecognizer* recognizer)
    : queue_(queue), clock_(clock), recorder_(recorder), microphone_(microphone), recognizer_(recognizer)
{
}

SpeechStream::~SpeechStream() { stop(); }

double SpeechStream::rms(std::span<const float> samples)
{
    if (samples.empty()) return 0;
    float sum = 0;
    for (const float s : samples) sum += s * s;
    const float mean = sum / static_cast<float>(samples.size());
    // A zero or NaN mean returns 0 before log10 could see zero.
    if (!(mean > 0)) return 0;
    // Example: an RMS of 0.1 is -20 dB, giving (-20 + 60) / 60 ≈ 0.67; an RMS of 0.001 is -60 dB,
    // giving 0.
    const double level = (20.0 * std::log10(std::sqrt(static_cast<double>(mean))) + 60.0) / 60.0;
    return std::clamp(level, 0.0, 1.0);
}

std::optional<SpeechStream::Failure> SpeechStream::start(const std::vector<std::string>&, Callbacks callbacks)
{
    stop();
    if (!recognizerAvailable()) return Failure::unavailable;
    if (!microphone_.granted()) return Failure::denied;
    callbacks_ = std::move(callbacks);
    // The generation is bumped before the session begins, so callbacks bound to older sessions no
    // longer match.
    const auto session = ++generation_;
    auto onText = lifetime_.guard([this, session](const std::string& text) { heard(session, text); });
    auto onError = lifetime_.guard([this, session] { failed(session); });
    session_ = recognizer_->begin(std::move(onText), std::move(onError));
    if (!session_) return Failure::engine;
    // Reset only once the session has opened, so a start that fails at this point leaves the
    // previous transcript in place.
    transcript_.clear();
    heardSomething_ = false;
    startedAt_ = clock_.uptime();

    // What the audio thread holds: the session, the queue, and a level report
    // that checks on the main thread whether this session still runs.
    auto report = lifetime_.guard([this, session](double level) {
        if (session == generation_ && running_ && callbacks_.onLevel) callbacks_.onLevel(level);
    });
    // The closure holds the recogniser session, a queue reference and a reusable float buffer; it
    // runs on the audio thread and touches no member of this object.
    auto capture = [recognition = session_, &queue = queue_, report = std::move(report), floats = std::vector<float>()](
                       const std::int16_t* samples, std::size_t count) mutable {
        recognition->feed(samples, count);
        floats.resize(count);
        // Converts int16 samples to floats in [-1, 1) by dividing by 32768.
        std::transform(samples, samples + count, floats.begin(), [](std::int16_t s) { return static_cast<float>(s) / 32768.0F; });
        // The level is computed on the audio thread; only report, which rechecks the generation,
        // runs on the main thread.
        queue.post([report, level = rms(floats)]() mutable { report(level); });
    };
    if (!recorder_.start(std::move(capture))) {
        // Recorder failed to start: the recogniser session is released and running_ stays false.
        session_.reset();
        return Failure::engine;
    }
    running_ = true;
    ceilingTimer_ = queue_.every(kCeilingCheck, [this] { checkCeiling(); });
    return std::nullopt;
}

void SpeechStream::stop()
{
    ceilingTimer_.cancel();
    // The recorder is stopped only while running, so stop() on an idle stream, as start() and the
    // destructor call it, leaves the recorder alone.
    if (running_) recorder_.stop();
    session_.reset();
    running_ = false;
}

void SpeechStream::heard(std::uint64_t session, const std::string& text)
{
    // Identical repeated text is ignored, so onPartial fires only when the text changes.
    if (session != generation_ || !running_ || text == transcript_) return;
    transcript_ = text;
    // Whitespace-only text does not count as heard speech, so an error after it is still reported.
    if (!Utf8Text::trimmed(text).empty()) heardSomething_ = true;
    queue_.post(lifetime_.guard([this, session, text] {
        if (session == generation_ && running_ && callbacks_.onPartial) callbacks_.onPartial(text);
    }));
}

void SpeechStream::failed(std::uint64_t session)
{
    // An error after speech was heard is not reported: the words stay.
    if (session != generation_ || !running_ || heardSomething_) return;
    stop();
    queue_.post(lifetime_.guard([this] {
        if (callbacks_.onFailure) callbacks_.onFailure(Failure::engine);
    }));
}

void SpeechStream::checkCeiling()
{
    // Polled once a second, so a session ends within about a second after reaching 120 s.
    if (!running_ || clock_.uptime() - startedAt_ < kCeiling) return;
    // The trimmed text is taken before stop() and handed to onCeiling.
    const std::string text = Utf8Text::trimmed(transcript_);
    stop();
    queue_.post(lifetime_.guard([this, text] {
        if (callbacks_.onCeiling) callbacks_.onCeiling(text);
    }));
}
