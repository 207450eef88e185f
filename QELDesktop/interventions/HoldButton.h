#pragma once

#include "kit/Palette.h"
#include "platform/TimerHandle.h"

#include <QWidget>
#include <functional>

class MainQueue;
class QVariantAnimation;

// A press-and-hold control: the action runs only after the button has been
// held down for `seconds`, so a reflex click cannot do it. The hold is timed
// on the main queue, not by the fill's animation. Releasing early empties
// the fill; holding past the end runs the action once. Moving the pointer
// off the button does not cancel, only the release does. No key presses it
// (it never takes the focus). Hiding or destroying the button cancels a
// pending action; the timer is a member, so its callback may use `this`.
// Main thread.
class HoldButton final : public QWidget {
    Q_OBJECT
public:
    HoldButton(const QString& title, const QString& holdTitle, double seconds, Palette::Color tint,
               std::function<void()> action, MainQueue& queue, QWidget* parent = nullptr);

    bool holding() const { return holding_; }
    // How much of the button is filled, 0 to 1.
    double progress() const { return progress_; }
    QString label() const { return holding_ ? holdTitle_ : title_; }

    // "<title>. Hold for <whole seconds, cut> seconds to confirm."
    static QString accessibleLabel(const QString& title, double seconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void begin();
    void cancel();
    void animateTo(double target, int milliseconds, bool easeOut);

    QString title_;
    QString holdTitle_;
    double seconds_;
    Palette::Color tint_;
    std::function<void()> action_;
    MainQueue& queue_;
    bool holding_ = false;
    double progress_ = 0;
    QVariantAnimation* fill_;
    TimerHandle work_;
};
