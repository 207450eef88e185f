#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>

// The composer's round microphone button: the accent mic while idle, the
// crossed-out mic on the card colour while listening. A click runs `tap`;
// the caller decides whether that starts or stops dictation.
class SummonMicButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr const char* kTalkHelp = "Talk instead of typing";
    static constexpr const char* kStopHelp = "Stop listening, keep the words";

    SummonMicButton(bool listening, std::function<void()> tap, QWidget* parent = nullptr);

    bool listening() const { return listening_; }
    void setListening(bool listening);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool listening_;
};
