#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

// The sentences the onboarding speaks on a beat, one under another, all
// shown at once. Once it is on screen while `active`, it calls `onDone`,
// once for its life, so its owner may reveal the controls below it.
// Main thread.
class VoiceLines final : public QWidget {
    Q_OBJECT
public:
    enum class Register { voice, note };

    VoiceLines(const QStringList& lines, Register reg, bool active, std::function<void()> onDone, QWidget* parent = nullptr);

    void setActive(bool active);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void check();

    bool active_;
    bool finished_ = false;
    std::function<void()> onDone_;
};
