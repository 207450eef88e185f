#pragma once

#include "kit/Tween.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include "kit/Palette.h"

#include <QStringList>
#include <QWidget>

class KitLabel;
class QGridLayout;

// Fills the seconds of a shaping turn: the thinking dots and one phrase at
// a time, moving to the next every `every` seconds on the main queue while
// the view is on screen. Compact: one row of dots and phrase. Full: a card
// titled "Shaping it" with a footer line. Each turn cross-fades the old
// phrase into the new over 0.28 s (at once under reduce motion). One
// accessibility element, labelled "Cutting it down…". Main thread; the
// pending step and the fade are members and end with the view.
class ShapingWork final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Shaping it";
    static constexpr const char* kFooter = "This takes a few seconds. It only happens once per commitment.";
    static constexpr Seconds kCrossFade{0.28};

    ShapingWork(QStringList phrases, double every, bool compact, MainQueue& queue, QWidget* parent = nullptr);

    int active() const { return active_; }
    QString phrase() const;
    // The phrase on its way out while a turn cross-fades; empty otherwise.
    QString leaving() const;
    bool compact() const { return compact_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QGridLayout* phraseLayer();
    void advance();
    void crossFade(double progress);

    QStringList phrases_;
    double every_;
    bool compact_;
    MainQueue& queue_;
    int active_ = 0;
    bool running_ = false;
    Palette::Color phraseInk_;
    KitLabel* phraseLabel_ = nullptr;
    KitLabel* leavingLabel_ = nullptr; // over the phrase, in the same place
    TimerHandle step_;
    Tween fade_;
};
