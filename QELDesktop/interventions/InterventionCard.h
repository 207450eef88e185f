#pragma once

#include "interventions/InterventionCardPresenter.h"
#include "platform/Signal.h"

#include <QWidget>
#include <functional>

class InterventionCardModel;
class QGraphicsOpacityEffect;
class QVBoxLayout;

// The compact card the floating coach panel shows when the coach speaks
// unasked: a header with the lockup glyph, and the one section the
// presenter picks from the model. It keeps no state: it draws the
// presenter's record and sends every press to the model. A model change is
// drawn at the next turn of the event loop, so bursts of changes build once
// and a press never deletes the button it came from. Main thread.
class InterventionCard final : public QWidget {
    Q_OBJECT
public:
    // The composer and the listening panel belong to the coach panel; it
    // hands them in. Without them the card shows quiet stand-ins.
    struct Parts {
        std::function<QWidget*(InterventionCardModel& model, const QString& placeholder)> composer;
        std::function<QWidget*(double level, bool blind, std::function<void()> stop)> listening;
    };

    // `width` includes the 16-point inner margin, not the 18-point outer one.
    InterventionCard(InterventionCardModel& model, double width, std::function<void(QSize)> onResize, Parts parts = {},
                     bool translucent = false, QWidget* parent = nullptr);

    const InterventionCardPresenter::Card& card() const { return card_; }
    // Fades the card in or out (at once under reduce motion); a hidden
    // card is still laid out and measured.
    void setShown(bool shown);
    bool shown() const { return shown_; }
    void setCardWidth(double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* buildBlock(const InterventionCardPresenter::Block& block);
    QWidget* buildButton(const InterventionCardPresenter::Button& button);

    InterventionCardModel& model_;
    double width_;
    std::function<void(QSize)> onResize_;
    Parts parts_;
    bool translucent_;
    bool shown_ = true;
    bool pending_ = false;
    InterventionCardPresenter::Card card_;
    QWidget* column_ = nullptr;
    QGraphicsOpacityEffect* fade_;
    QSize reported_;
    Subscription modelSubscription_;
};
