#pragma once

#include "demo/LoopBeats.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <QWidget>
#include <optional>

class MainQueue;

// The beat rail: four labelled progress bars, "COMMIT", "PROTECT",
// "RECOVER" and "IMPROVE", of which only the current one is lit and fills
// as the loop plays. Redraws up to 30 times a second while it runs, and not
// at all while paused, at a fixed moment or under reduce motion. Main
// thread; its timer is a member and dies with it.
class LoopBeatsView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        LoopBeats::Axis axis = LoopBeats::Axis::horizontal;
        bool captions = true;
        std::optional<double> at;
        bool reduceMotion = false;
        MonoTime epoch;
        bool paused = false;
    };

    LoopBeatsView(MainQueue& queue, const Clock& clock, Options options, QWidget* parent = nullptr);

    void setOptions(Options options);
    const Options& options() const { return options_; }
    LoopBeats::Progress progressNow() const;
    bool running() const { return timer_.pending(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void arm();
    // The entries' rectangles and caption heights at `width`.
    double entryWidth(double width) const;
    double entryHeight(int index, double width) const;

    MainQueue& queue_;
    const Clock& clock_;
    Options options_;
    TimerHandle timer_;
};
