#pragma once

#include "coach_panel/Sfx.h"

#include <memory>

struct AppSeams;
struct AssistantActions;
class AssistantModel;
class AudioRecorder;
class BackendWiring;
class MicrophoneAccess;
class PanelModel;
class RecordedDictation;
class SpeechStream;
class VoiceInput;

// Sounds and voice: the one `Sfx` every hook that sounds plays through, on
// the seams' sound player (silent without one), and the one recorder of the
// process behind the delegate's dictation slots of the coach and the main
// window (over the token gate and speech-to-text), and the coach's live
// dictation. Made before the other
// units and destroyed after them, so their hooks may hold it. Main thread;
// the dictation slots hold the dictation weakly and answer at once when it
// is gone.
class SoundWiring {
public:
    explicit SoundWiring(AppSeams& seams);
    ~SoundWiring();
    SoundWiring(const SoundWiring&) = delete;
    SoundWiring& operator=(const SoundWiring&) = delete;

    // Launch: removes recordings left by a crash, then fills the slots and
    // hands the coach its live dictation.
    void fillActions(BackendWiring& backend, PanelModel& panel, AssistantActions& assistant, AssistantModel& coach);

    VoiceInput& voice() { return *voice_; }
    SpeechStream& speech() { return *speech_; }

private:
    AppSeams& seams_;
    std::unique_ptr<SoundPlayer> silent_;            // only when the seams bring no player
    std::unique_ptr<AudioRecorder> noRecorder_;      // only when they bring no microphone
    std::unique_ptr<MicrophoneAccess> noMicrophone_; // the same

public:
    Sfx sfx;

private:
    std::unique_ptr<VoiceInput> voice_;
    std::unique_ptr<SpeechStream> speech_;
    std::shared_ptr<RecordedDictation> dictation_;
};
