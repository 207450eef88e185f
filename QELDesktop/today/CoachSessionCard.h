#pragma once

#include "drift/StuckFlow.h"
#include "panel/PanelModel.h"
#include "platform/Signal.h"
#include "today/CoachSessionLook.h"

#include <QWidget>
#include <functional>
#include <memory>

class FixedDigitsLine;
class KitLabel;
class QPlainTextEdit;
class QTimer;
class QVBoxLayout;

// The live session on the coach card: the state badge and the clock, the
// step with its Done (or "Next step"), the controls and the details fold;
// while the session is stuck or recovering, the stuck card in place of the
// step and the controls. A view over the panel model and its stuck flow:
// every click goes to the model or its action table. It redraws when
// either changes, the clock every second while the session runs. Main
// thread.
class CoachSessionCard final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<WallTime()> now;
        std::function<bool()> witnessOn;
    };

    CoachSessionCard(PanelModel& model, SessionView::Active active, std::shared_ptr<StuckFlow> stuck, Inputs inputs, QWidget* parent = nullptr);
    ~CoachSessionCard() override;

    void setActive(SessionView::Active active);
    const SessionView::Active& active() const { return active_; }
    bool showingMore() const { return showingMore_; }
    // The "Session details" row's click.
    void toggleDetails();
    // Draws what changed now rather than at the next turn.
    void flush();

    // What the card shows apart from the clock's reading.
    struct Shown {
        bool stuckCard = false;
        CoachSessionLook::Strip strip;
        SessionPlateLook::StepLine step;
        CoachSessionLook::Controls controls;
        CoachSessionLook::Details details;
        CoachSessionLook::Stuck stuck;
        bool showingMore = false;
        bool operator==(const Shown&) const = default;
    };
    const Shown& shown() const { return shown_; }

private:
    Shown compute() const;
    void scheduleRefresh();
    void refresh();
    void rebuild();
    void tick();
    void buildStuck(QVBoxLayout* column);
    void buildStep(QVBoxLayout* column);
    void buildControls(QVBoxLayout* column);
    void buildDetails(QVBoxLayout* column);

    PanelModel& model_;
    SessionView::Active active_;
    std::shared_ptr<StuckFlow> stuck_;
    Inputs inputs_;
    bool showingMore_ = false;
    Shown shown_;
    bool drawn_ = false;
    bool pending_ = false;
    QWidget* body_ = nullptr;
    FixedDigitsLine* reading_ = nullptr;
    KitLabel* word_ = nullptr;
    QPlainTextEdit* note_ = nullptr; // kept across redraws, with its caret
    QTimer* clock_ = nullptr;
    Subscription modelChanged_, stuckChanged_;
};

// The card's place under the coach's composer: empty and taking no room
// without a live session, else the card of that session. A new session id
// while the card shows empties the stuck flow; a card that newly comes on
// screen starts with its details folded. Main thread.
class CoachSessionSlot final : public QWidget {
    Q_OBJECT
public:
    CoachSessionSlot(PanelModel& model, CoachSessionCard::Inputs inputs, QWidget* parent = nullptr);

    CoachSessionCard* card() const { return card_; }

private:
    void follow();

    PanelModel& model_;
    CoachSessionCard::Inputs inputs_;
    CoachSessionCard* card_ = nullptr;
    Subscription modelChanged_;
};
