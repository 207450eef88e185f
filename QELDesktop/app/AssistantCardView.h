#pragma once

#include "coach_panel/BarPresence.h"
#include "coach_panel/BarView.h"
#include "interventions/InterventionCard.h"
#include "platform/Signal.h"

#include <QWidget>
#include <functional>

class AssistantModel;

// The coach card's root: the bar whenever the coach shows nothing
// uninvited, else the intervention card at the width its surface asks,
// chosen again at every change of the model. It turns presses into the
// model's operations. Main thread; the model outlives it.
class AssistantCardView final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        BarView::Parts bar;
        InterventionCard::Parts intervention;
        bool hasPanel = false; // the main window's model is at hand
        std::function<bool()> sessionLive; // whether it holds a live session
        double textScale = 1.0;
        BarPresence* presence = nullptr; // this showing's; outlives the view
    };

    AssistantCardView(AssistantModel& model, Parts parts, std::function<void(QSize)> onResize, QWidget* parent = nullptr);
    ~AssistantCardView() override;

    void setShown(bool shown);
    BarView* bar() const { return bar_; }
    InterventionCard* intervention() const { return intervention_; }
    QSize sizeHint() const override;

private:
    void choose();
    BarView::Actions barActions();
    // The intervention card's composer: one for the card's life, docked
    // into each new build of the card, so typing keeps its text and focus.
    QWidget* dockComposer(const QString& placeholder);

    AssistantModel& model_;
    Parts parts_;
    std::function<void(QSize)> onResize_;
    bool shown_ = false;
    BarView* bar_ = nullptr;
    InterventionCard* intervention_ = nullptr;
    AssistantComposer* talk_ = nullptr;
    bool talkFocused_ = false;
    Subscription modelSubscription_;
    Subscription presenceSubscription_;
};
