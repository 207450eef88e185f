#pragma once

#include "coach_panel/AssistantComposer.h"
#include "coach_panel/BarLayout.h"
#include "coach_panel/BarMotion.h"
#include "platform/MainQueue.h"
#include "shaping/ProposalCard.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QGraphicsOpacityEffect;
class QPainter;
class QVBoxLayout;

// The coach card's content whenever the coach shows nothing uninvited: one
// column of the blocks its layout record names, on the floating surface,
// with the live line along the top while listening. It draws the record it
// is given and sends every press through `Actions`; it keeps the composer
// (its text, cursor and focus) and the one proposal's card across records.
// A new record is drawn at the next turn of the event loop, so a burst of
// changes builds once and a press never deletes its own button. Main thread.
class BarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 18; // the shadow's room around the surface
    static constexpr int kPadding = 16;

    struct Actions {
        AssistantComposer::Hooks composer;
        std::function<void()> stopAndSend;
        std::function<void(const std::string& option)> choose;
        std::function<void()> confirmAct;
        std::function<void()> cancelAct;
        std::function<void()> undo;
        std::function<void()> stopAway;
        std::function<void(std::optional<int> minutes)> resumeAway;
        std::function<void()> startScheduled;
        std::function<void()> toggleWorking;
        std::function<void(const std::string& id, std::optional<int> minutes)> setMinutes;
        std::function<void(const std::string& id, const std::string& key, const std::string& text)> setField;
        std::function<void(const std::string& id)> dropProposal;
        std::function<void(bool startFirst)> addProposals;
        std::function<void()> handOffCut;
        std::function<void()> requestChange;
        std::function<void()> reshape;
        std::function<void(bool focus)> choosePrepare; // false: as is
        std::function<void()> editSetup;
        std::function<void(bool inside)> hovering;
    };

    struct Parts {
        std::function<QWidget*()> sessionSlot; // none: the slot stays empty
        ProposalCard::WorkspaceMaker workspace;
        bool progressive = true;
        // The floating cards' one surface; none draws the plain card colour.
        std::function<void(QPainter&, const QRectF&, const QWidget*)> surface;
        // The frames of the fold and of the listening line's breath come
        // from the main queue and are timed on this clock; without them
        // the card stands still at its end state.
        MainQueue* queue = nullptr;
        const Clock* clock = nullptr;
        double pillWidth = 180; // the menu-bar pill the card folds into
    };

    // `width` is the card's content width, W.
    BarView(Actions actions, Parts parts, double width, std::function<void(QSize)> onResize, QWidget* parent = nullptr);

    void setLayout(BarLayout layout);
    const BarLayout& barLayout() const { return layout_; }
    void setCardWidth(double width);
    // Unfolds from the pill or folds back into it; `animate` false puts
    // the card there at once (a card made while hidden).
    void setShown(bool shown, bool animate = true);
    const BarMotion::Frame& motion() const { return motion_; }
    // The listening line's opacity as drawn now; none without the line.
    std::optional<double> listeningLine() const;
    // Draws the record now rather than at the next turn.
    void flush();
    AssistantComposer* composer() const { return composer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void runFrames();
    void frameTick();
    void applyMotion();
    QRectF foldedSurface() const;
    bool breathing() const;
    QWidget* buildProse();
    QWidget* buildAct();
    QWidget* buildResults();
    QWidget* buildAway();
    QWidget* buildProposals();
    QWidget* buildPrepare();

    Actions actions_;
    Parts parts_;
    double width_;
    std::function<void(QSize)> onResize_;
    BarLayout layout_;
    bool pending_ = false;
    bool shown_ = true;
    QWidget* column_ = nullptr;
    AssistantComposer* composer_;
    ProposalCard* card_ = nullptr;
    std::string cardId_;
    QGraphicsOpacityEffect* fade_;
    QSize reported_;
    BarMotion::Frame motion_;
    MonoTime motionFrom_{};
    bool moving_ = false; // a fold or an unfold is playing
    std::optional<MonoTime> listeningFrom_;
    TimerHandle frames_; // a member: stops with the view
};
