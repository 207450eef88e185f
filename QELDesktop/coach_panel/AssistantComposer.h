#pragma once

#include "coach_panel/AssistantComposerState.h"

#include <QWidget>
#include <functional>
#include <string>

class KitLabel;
class QPlainTextEdit;
class QToolButton;
class SummonMicButton;

// The coach composer: a field that grows with its text up to the state's
// line limit (or the sent words while the coach thinks over them), the
// microphone and, while the field holds words, the send button, over a
// hairline. Return sends; Shift-Return breaks the line. It draws the
// state it is given and reports edits and presses; the field keeps its
// text, cursor and focus across states. Main thread.
class AssistantComposer final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const std::string& text)> edited;
        std::function<void()> send;
        std::function<void()> toggleMic;
    };

    explicit AssistantComposer(Hooks hooks, QWidget* parent = nullptr);

    // `focusRequest` moves the keyboard to the field whenever it changes.
    void setState(const AssistantComposerState& state, const std::string& text, int focusRequest);
    QPlainTextEdit* field() const { return field_; }
    QToolButton* sendButton() const { return send_; }
    SummonMicButton* mic() const { return mic_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void grow();
    // Fonts and colours for the look and text size of the window it is in.
    void restyle();

    Hooks hooks_;
    AssistantComposerState state_;
    QPlainTextEdit* field_ = nullptr;
    KitLabel* sent_ = nullptr;
    SummonMicButton* mic_ = nullptr;
    QToolButton* send_ = nullptr;
    int focusRequest_ = -1;
    bool applying_ = false;
};
