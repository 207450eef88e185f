#pragma once

#include "platform/TimerHandle.h"

#include <QStringList>
#include <QWidget>

class KitLabel;
class MainQueue;

// The seconds of the first shaping turn: a large counter from 3 s on
// ("125s", never minutes), the thinking dots, and one phrase at a time,
// moving on every `every` seconds while the view shows. One accessibility
// element, "Cutting it down…". Main thread; its one pending step is a
// member, started on show, cancelled on hide and with the view.
class ShapingStopwatch final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kProbe = "firstrun.wait.stopwatch";
    static constexpr double kCounterPoints = 34;
    static constexpr double kPhrasePoints = 13;
    static constexpr int kShownFrom = 3;

    ShapingStopwatch(int elapsed, QStringList phrases, double every, MainQueue& queue, QWidget* parent = nullptr);

    // "Ns" from 3 s on; a single space below, which keeps the height.
    static QString counterText(int elapsed);
    void setElapsed(int elapsed);

    int active() const { return active_; }
    QString phrase() const;
    QString counter() const;
    bool turning() const { return step_.pending(); }
    int counterPoints() const;
    int phrasePoints() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    QStringList phrases_;
    double every_;
    MainQueue& queue_;
    int elapsed_ = 0;
    int active_ = 0;
    KitLabel* counter_ = nullptr;
    KitLabel* phrase_ = nullptr;
    TimerHandle step_; // a member: it ends with the view, so it may use `this`
};
