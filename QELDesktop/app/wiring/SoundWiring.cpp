/*
 * Builds the sound and voice services from the app seams, using a silent player, a recorder that
 * never starts and a microphone that always refuses in place of any seam left null, so the voice
 * input and the speech stream always get real references. fillActions then gives the coach the
 * speech stream, clears leftover dictation files and builds the recorded dictation over the
 * backend's transcription. The coach's and the panel's dictation slots hold that dictation weakly.
 */
#include "app/wiring/SoundWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "backend/SupabaseClient.h"
#include "coach/AssistantActions.h"
#include "coach/AssistantModel.h"
#include "coach_panel/RecordedDictation.h"
#include "coach_panel/SpeechStream.h"
#include "coach_panel/VoiceInput.h"
#include "panel/PanelModel.h"
#include "platform/AudioRecorder.h"
#include "platform/MainQueue.h"
#include "platform/MicrophoneAccess.h"

namespace {

class SoundWiringSilentPlayer final : public SoundPlayer {
public:
    // Returns no playing handle for any cue.
    Playing play(const std::string&, const std::shared_ptr<const std::string>&) override { return nullptr; }
};

// Stands for a machine without a microphone: nothing is granted or recorded.
class SoundWiringNoRecorder final : public AudioRecorder {
public:
    bool start(Samples) override { return false; }
    void stop() override {}
};

class SoundWiringNoMicrophone final : public MicrophoneAccess {
public:
    explicit SoundWiringNoMicrophone(MainQueue& queue) : queue_(queue) {}
    bool granted() const override { return false; }
    // The refusal is posted on the main queue, so done runs later and never inside requestAccess.
    void requestAccess(std::function<void(bool)> done) override { queue_.post([done = std::move(done)] { done(false); }); }

private:
    MainQueue& queue_;
};

// The fallback player is created only when the seams have none, and stays owned by the caller's
// pointer.
SoundPlayer& soundWiringPlayer(AppSeams& seams, std::unique_ptr<SoundPlayer>& silent)
{
    if (seams.soundPlayer) return *seams.soundPlayer;
    silent = std::make_unique<SoundWiringSilentPlayer>();
    return *silent;
}

} // namespace

SoundWiring::SoundWiring(AppSeams& seams) : seams_(seams), sfx(seams.queue, soundWiringPlayer(seams, silent_), seams.readCue)
{
    // Fallbacks are made only for the seams that are missing, and the voice input and the speech
    // stream share the same ones.
    if (!seams.recorder) noRecorder_ = std::make_unique<SoundWiringNoRecorder>();
    if (!seams.microphone) noMicrophone_ = std::make_unique<SoundWiringNoMicrophone>(seams.queue);
    voice_ = std::make_unique<VoiceInput>(seams.queue, seams.recorder ? *seams.recorder : *noRecorder_,
        seams.microphone ? *seams.microphone : *noMicrophone_, seams.dictationFolder);
    speech_ = std::make_unique<SpeechStream>(seams.queue, seams.clock, seams.recorder ? *seams.recorder : *noRecorder_,
        seams.microphone ? *seams.microphone : *noMicrophone_, seams.recognizer);
}

SoundWiring::~SoundWiring() = default;

void SoundWiring::fillActions(BackendWiring& backend, PanelModel& panel, AssistantActions& assistant, AssistantModel& coach)
{
    coach.setSpeech(speech_.get());
    // An empty dictation folder skips the cleanup of leftover recordings.
    if (!seams_.dictationFolder.empty()) VoiceInput::removeLeftovers(seams_.dictationFolder);
    dictation_ = std::make_shared<RecordedDictation>(seams_.queue, *voice_, backend.freshToken(),
        [supa = std::weak_ptr<SupabaseClient>(backend.supa)](const std::string& audio, const std::string& token, auto done) {
            const auto client = supa.lock();
            if (!client) return done(std::nullopt);
            client->transcribe(audio, token, std::move(done));
        });
    const std::weak_ptr<RecordedDictation> weak = dictation_;
    // When the dictation is gone, start answers false and finish answers two empty values at once,
    // so callers always get their completion.
    auto start = [weak](RecordedDictation::StartDone done) {
        if (const auto d = weak.lock()) return d->start(std::move(done));
        done(false, std::nullopt);
    };
    auto finish = [weak](RecordedDictation::FinishDone done) {
        if (const auto d = weak.lock()) return d->finish(std::move(done));
        done(std::nullopt, std::nullopt);
    };
    // The same start and finish callables go to both the coach and the panel, so both drive the
    // one recorded dictation.
    assistant.startDictation = start;
    assistant.finishDictation = finish;
    assistant.cancelDictation = [weak] {
        if (const auto d = weak.lock()) d->cancel();
    };
    panel.actions.startDictation = start;
    panel.actions.finishDictation = finish;
}
