/*
 * Places a LiveFieldView behind a pane and keeps it matched to the panel model. The constructor
 * creates the hidden field and watches the pane for resizes. Each model change runs follow, which
 * sets the background, the occluded flag and visibility.
 */
#include "app/AmbientFieldHost.h"

#include "panel/PanelModel.h"
#include "visuals/LiveBg.h"
#include "visuals/LiveFieldView.h"

#include <QEvent>
#include <QWidget>

LiveFieldView* AmbientFieldHost::field() const
{
    return field_;
}

AmbientFieldHost::AmbientFieldHost(QWidget& pane, PanelModel& model, MainQueue& queue, const Clock& clock)
    : QObject(&pane)
    , pane_(pane)
    , model_(model)
{
    // Parented to the pane, so the pane may delete it; field_ is a QPointer and becomes null then,
    // which the checks below rely on.
    field_ = new LiveFieldView(queue, clock, LiveBg{}, &pane);
    field_->setGeometry(pane.rect());
    field_->lower(); // behind the pane's content, which draws over it
    field_->hide();
    pane.installEventFilter(this);
    changed_ = model_.changed.subscribe([this] { follow(); });
    follow();
}

bool AmbientFieldHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &pane_ && event->type() == QEvent::Resize && field_) field_->setGeometry(pane_.rect());
    // Returning false lets the pane still handle its own resize.
    return false;
}

void AmbientFieldHost::follow()
{
    if (!field_) return;
    const auto& live = model_.status().session.active;
    const bool shown = live.has_value() && model_.ambientEnabled();
    // With no live session the background is left as it was; the field is hidden anyway.
    if (live) field_->setBg(LiveBg::forState(live->state, live->isPaused()));
    field_->setOccluded(!model_.windowKey() || model_.windowOccluded());
    field_->setVisible(shown);
}
