#pragma once

#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include <QStringList>
#include <QWidget>

class KitLabel;

// Fills the seconds of a shaping turn: the thinking dots and one phrase at
// a time, moving to the next every `every` seconds on the main queue while
// the view is on screen. Compact: one row of dots and phrase. Full: a card
// titled "Shaping it" with a footer line. One accessibility element,
// labelled "Cutting it down…". Main thread; the pending step is a member
// and ends with the view.
class ShapingWork final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Shaping it";
    static constexpr const char* kFooter = "This takes a few seconds. It only happens once per commitment.";

    ShapingWork(QStringList phrases, double every, bool compact, MainQueue& queue, QWidget* parent = nullptr);

    int active() const { return active_; }
    QString phrase() const;
    bool compact() const { return compact_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    QStringList phrases_;
    double every_;
    bool compact_;
    MainQueue& queue_;
    int active_ = 0;
    bool running_ = false;
    KitLabel* phraseLabel_ = nullptr;
    TimerHandle step_;
};
