#pragma once

#include "platform/Signal.h"

#include <QObject>
#include <QPointer>

class Clock;
class LiveFieldView;
class MainQueue;
class PanelModel;
class QWidget;

// Lays the ambient field behind a pane, filling it, while a session is live
// and the ambient background is on; it follows the session's state and
// rests while the window is not key or is occluded. Owned by the pane (a
// child object); its subscription dies with it. Main thread.
class AmbientFieldHost final : public QObject {
    Q_OBJECT
public:
    AmbientFieldHost(QWidget& pane, PanelModel& model, MainQueue& queue, const Clock& clock);

    LiveFieldView* field() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget& pane_;
    PanelModel& model_;
    QPointer<LiveFieldView> field_;
    Subscription changed_;
};
