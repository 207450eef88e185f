#pragma once

#include <QWidget>
#include <functional>

class Waveform;

// The recording panel on the live colour: the waveform of the microphone
// level (or, when the words land only after the recording, a line saying
// so, in the waveform's place) over the "Tap to stop" capsule, which runs
// `stop`.
class ListeningPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kBlindLine = "Recording. The words land when you stop.";

    ListeningPanel(double level, bool blind, std::function<void()> stop, QWidget* parent = nullptr);
    void setLevel(double level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Waveform* waveform_ = nullptr;
};
