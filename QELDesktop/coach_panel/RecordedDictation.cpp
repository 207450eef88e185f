/*
 * Drives one recorded dictation through VoiceInput. start() asks for microphone access and starts
 * the recorder. finish() takes the audio, fetches a token, hands both to the transcriber and posts
 * the outcome on the main queue. Each callback holds the object weakly and locks it before it
 * touches any member.
 */
#include "coach_panel/RecordedDictation.h"

#include <algorithm>
#include <cctype>

RecordedDictation::RecordedDictation(MainQueue& queue, VoiceInput& voice, FreshToken freshToken, Transcribe transcribe)
    : queue_(queue), voice_(voice), freshToken_(std::move(freshToken)), transcribe_(std::move(transcribe))
{
}

void RecordedDictation::start(StartDone done)
{
    voice_.requestAccess([weak = weak_from_this(), done = std::move(done)](bool granted) {
        const auto self = weak.lock();
        // Object gone before access answered: reported as not started, with no message.
        if (!self) return done(false, std::nullopt);
        if (!granted) return done(false, kNeedsMicrophone);
        if (!self->voice_.start()) return done(false, kCouldNotCatch);
        done(true, std::nullopt);
    });
}

void RecordedDictation::finish(FinishDone done)
{
    auto audio = voice_.finish();
    // No audio yields no text and no failure, so the caller shows no error.
    if (!audio) return done(std::nullopt, std::nullopt); // nothing heard
    // The queue outlives every service; the answer is posted even when this
    // object is gone by then.
    MainQueue& queue = queue_;
    freshToken_([weak = weak_from_this(), &queue, audio = std::move(*audio), done = std::move(done)](std::optional<std::string> token) mutable {
        const auto self = weak.lock();
        // A vanished object and a missing token both end in the could-not-catch message, still
        // posted on the queue.
        if (!self || !token) {
            return queue.post([done = std::move(done)] { done(std::nullopt, kCouldNotCatch); });
        }
        self->transcribe_(audio, *token, [&queue, done = std::move(done)](std::optional<std::string> text) mutable {
            // Missing or whitespace-only text counts as a failure, so the caller never receives
            // empty words.
            const bool blank = !text || std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c); });
            queue.post([done = std::move(done), text = blank ? std::nullopt : std::move(text)]() mutable {
                if (text) return done(std::move(text), std::nullopt);
                done(std::nullopt, kCouldNotCatch);
            });
        });
    });
}
