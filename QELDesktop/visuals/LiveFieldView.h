#pragma once

#include "platform/Clock.h"
#include "platform/TimerHandle.h"
#include "visuals/FieldClock.h"
#include "visuals/FieldMath.h"
#include "visuals/LiveBg.h"

#include <QWidget>
#include <memory>
#include <vector>

class MainQueue;

// The ambient field behind the Today pane: leaf, toothed-leaf and blossom
// sprites drifting in the live session's mood. A change of mood eases the
// direction, the energy and the colour. Reduced motion, an occluded window
// or a session at rest show a flat grey wash instead. It takes no mouse
// events.
//
// Main thread. The 1/30 s ticker is the view's timer: it runs only while
// the field is shown and animated, and a field shown again starts afresh.
class LiveFieldView final : public QWidget {
    Q_OBJECT
public:
    LiveFieldView(MainQueue& queue, const Clock& clock, LiveBg bg, QWidget* parent = nullptr);

    void setBg(const LiveBg& bg);
    void setOccluded(bool occluded);
    const LiveBg& bg() const { return bg_; }
    bool animated() const;
    bool ticking() const { return ticker_.pending(); }
    // The field's clock, while animated.
    const FieldClock* clock() const { return field_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();
    double nowSeconds() const;

    MainQueue& queue_;
    const Clock& clock_;
    LiveBg bg_;
    bool occluded_ = false;
    std::vector<GrowthEngine::OrnamentShape> layout_;
    std::vector<FieldMath::FieldSeed> seeds_;
    std::unique_ptr<FieldClock> field_; // while animated; a new one each time it starts
    FieldTick tick_;
    TimerHandle ticker_; // a member: dies with the view, so it may capture `this`
};
