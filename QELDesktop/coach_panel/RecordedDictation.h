#pragma once

#include "coach_panel/VoiceInput.h"
#include "platform/MainQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The delegate's side of recorded dictation: start asks for the microphone
// and starts the recorder; finish hands the recording to speech-to-text
// through the token gate; cancel throws it away. Main thread: every
// completion runs on the main queue (the transcription's answer may come
// from anywhere and is moved there first). Made as a shared object: the
// slots hold it weakly, and a completion due after it is gone still gets
// its answer. Neither the audio, the text nor the token is logged.
class RecordedDictation : public std::enable_shared_from_this<RecordedDictation> {
public:
    static constexpr const char* kNeedsMicrophone =
        "Zelkor needs the microphone for this. Turn it on in System Settings, Privacy, Microphone.";
    static constexpr const char* kCouldNotCatch = "Couldn\u2019t catch that. Try again, or type it.";

    using StartDone = std::function<void(bool started, std::optional<std::string> failure)>;
    using FinishDone = std::function<void(std::optional<std::string> text, std::optional<std::string> failure)>;
    // A fresh access token, or none.
    using FreshToken = std::function<void(std::function<void(std::optional<std::string>)>)>;
    // The trimmed transcript of base64 audio, or none; may answer on any thread.
    using Transcribe = std::function<void(const std::string& audioBase64, const std::string& token, std::function<void(std::optional<std::string>)>)>;

    RecordedDictation(MainQueue& queue, VoiceInput& voice, FreshToken freshToken, Transcribe transcribe);

    void start(StartDone done);
    void finish(FinishDone done);
    void cancel() { voice_.cancel(); }

private:
    MainQueue& queue_;
    VoiceInput& voice_;
    FreshToken freshToken_;
    Transcribe transcribe_;
};
