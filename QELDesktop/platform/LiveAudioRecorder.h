#pragma once

#include "platform/AudioRecorder.h"

#include <memory>

class QAudioSource;
class LiveAudioSink;

// The default audio input through Qt Multimedia, at 16 kHz mono 16-bit
// when the device takes that, otherwise in the device's own format turned
// into it here (first channel, linear resampling). The samples arrive on
// the thread the source runs on (the main thread); stop() ends them at once.
class LiveAudioRecorder final : public AudioRecorder {
public:
    LiveAudioRecorder();
    ~LiveAudioRecorder() override;
    bool start(Samples onSamples) override;
    void stop() override;

private:
    std::unique_ptr<QAudioSource> source_;
    std::unique_ptr<LiveAudioSink> sink_;
};
