/*
 * Draws the loop demo's stage and keeps it in step with the driver. present takes each frame and
 * passes phase and typed changes to the driver. It also eases five opacity levels from their
 * values at the moment of a phase change toward the new phase's targets. place then positions and
 * fades the widget cards from those levels, and paintEvent draws the two painted windows from the
 * same levels. The coach bar and intervention card are rebuilt over each new model the driver
 * reports, and their holders are deleted before that model goes. Stacking follows creation order,
 * with the strip and outline raised above the cards.
 */
#include "demo/LoopStageView.h"

#include "coach/AssistantModel.h"
#include "coach/CoachBar.h"
#include "coach_panel/BarView.h"
#include "demo/LoopDriver.h"
#include "demo/LoopFixture.h"
#include "demo/LoopSchedule.h"
#include "flip_timer/SessionRing.h"
#include "interventions/InterventionCard.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/SessionCard.h"
#include "kit/StatusBadge.h"
#include "visuals/DMarkImage.h"
#include "visuals/MenuBarItemView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

namespace {

// Seconds that each phase change takes to ease.
constexpr double kStageEase = 0.35;
constexpr double kStageRadius = 16;
constexpr double kStripHeight = 26;
// Home rectangles of the painted windows in stage points; the drift window sits 40 points in from
// the right edge.
constexpr QRectF kWorkHome{40, 84, 560, 320};
constexpr QRectF kDriftHome{LoopStage::kWidth - 40 - 460, 120, 460, 300};
constexpr double kRecapWidth = 420;
constexpr double kRecapTop = 110;
constexpr double kRecapRise = 10;

// Cubic ease-out, 1 - (1 - x)^3, with x clamped to [0, 1]. For example, x = 0.5 gives 0.875.
double stageEaseOut(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 1 - (1 - x) * (1 - x) * (1 - x);
}

// A child that takes no pointer input and fades by an effect only while
// between shown and hidden, so a still frame costs nothing extra.
class StageFadeHolder final : public QWidget {
public:
    StageFadeHolder(QWidget* content, QWidget* parent) : QWidget(parent), content_(content)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(content);
    }

    void setLevel(double level)
    {
        // A near-zero level hides the holder outright instead of painting it at a tiny opacity.
        if (level <= 0.001) {
            hide();
            return;
        }
        // A near-full level drops the effect. setGraphicsEffect deletes the old effect, so fade_
        // is cleared to match.
        if (level >= 0.999) {
            setGraphicsEffect(nullptr);
            fade_ = nullptr;
        } else {
            // The effect is made once per fade and reused for every in-between level.
            if (!fade_) {
                fade_ = new QGraphicsOpacityEffect(this);
                setGraphicsEffect(fade_);
            }
            fade_->setOpacity(level);
        }
        show();
    }

private:
    QWidget* content_;
    QGraphicsOpacityEffect* fade_ = nullptr;
};

// The menu-bar strip: the bar, the notch, and at the right end the status
// item (the mark in its ready form, the countdown, the mute underline) and
// a clock that always reads 9:41.
class StageMenuStrip final : public QWidget {
public:
    explicit StageMenuStrip(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(int(LoopStage::kWidth), int(kStripHeight));
    }

    void setItem(MenuBarItemView item)
    {
        // Skips the repaint when nothing changed, since present calls this on every frame.
        if (item == item_) return;
        item_ = std::move(item);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar(0, 0, width(), kStripHeight);
        p.fillRect(bar, KitStyle::color(Palette::Color::card, this));
        p.fillRect(QRectF(0, kStripHeight - 1, width(), 1), KitStyle::color(Palette::Color::line, this));
        // The notch: a 180-point black shape centred at the top.
        p.fillPath(KitStyle::continuousRect(QRectF((width() - 180) / 2.0, 0, 180, kStripHeight), 4), Qt::black);

        const QColor ink = KitStyle::color(Palette::Color::text, this);
        const QFont clockFont = KitStyle::font(Type::Role::label, this, std::nullopt, 0.0);
        p.setFont(clockFont);
        const QString clock = QStringLiteral("9:41");
        // Items are laid out right to left from the clock, and x moves left past each item's width
        // in turn.
        double x = width() - 12 - QFontMetricsF(clockFont).horizontalAdvance(clock);
        p.setPen(ink);
        p.drawText(QRectF(x, 0, width() - x, kStripHeight), Qt::AlignLeft | Qt::AlignVCenter, clock);
        x -= 12;

        if (item_.remaining) {
            const auto text = QString::fromStdString(*item_.remaining);
            x -= QFontMetricsF(clockFont).horizontalAdvance(text);
            p.drawText(QRectF(x, 0, width() - x, kStripHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
            x -= 4;
        }
        const QSizeF mark = DMark::size(item_.state);
        // Rendered at twice the point size; drawImage scales it down into markRect.
        QImage image = DMark::image(item_.state, 2.0);
        // The mark is a template: tint it with the strip's ink.
        QPainter tint(&image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), ink);
        tint.end();
        x -= mark.width();
        const QRectF markRect(x, (kStripHeight - mark.height()) / 2, mark.width(), mark.height());
        p.drawImage(markRect, image);
        // A 1.5-point drift-coloured line sits under the mark while muted.
        if (item_.muted) {
            p.fillRect(QRectF(markRect.left(), kStripHeight - 4, markRect.width(), 1.5), KitStyle::color(Palette::Color::drift, this));
        }
    }

private:
    MenuBarItemView item_{std::nullopt, false, DMark::State::ready};
};

// The frame drawn over everything: square corners filled with the
// background outside the rounded stage, and its outline, when framed.
class StageOutline final : public QWidget {
public:
    explicit StageOutline(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(int(LoopStage::kWidth), int(LoopStage::kHeight));
    }
    void setFramed(bool framed)
    {
        // Repaints only on a real change, because present sets this on every frame.
        if (framed == framed_) return;
        framed_ = framed;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!framed_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a point so the 1-point pen stays inside the widget.
        const auto inner = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kStageRadius);
        QPainterPath outside;
        outside.addRect(rect());
        // Fills only the corners outside the rounded shape, covering whatever lies under them.
        p.fillPath(outside.subtracted(inner), KitStyle::color(Palette::Color::bg, this));
        p.setPen(QPen(KitStyle::color(Palette::Color::line, this), 1));
        p.drawPath(inner);
    }

private:
    bool framed_ = false;
};

// Builds the still recap card for the improveRecap phase. Its text is fixed, and its ring shows
// the fixture session built at the epoch time point.
QWidget* stageRecapCard(QWidget* parent)
{
    auto* card = new SessionCard(parent);
    card->setFixedWidth(int(kRecapWidth));
    auto* column = card->body();
    column->setSpacing(8);
    column->addWidget(new StatusBadge(QStringLiteral("DONE"), Palette::Color::live), 0, Qt::AlignLeft);
    auto* title = new KitLabel(QStringLiteral("Publish the pricing page"), Type::Role::body, Palette::Color::text);
    title->setBaseSize(22, Type::Weight::bold);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const auto session = LoopFixture::session(std::chrono::system_clock::time_point{});
    row->addWidget(new SessionRing(session, 0.98, false), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto* minutes = new KitLabel(QStringLiteral("45 min"), Type::Role::headline, Palette::Color::text);
    lines->addWidget(minutes);
    auto* caught = new KitLabel(QStringLiteral("1 drift caught, 1 recovered"), Type::Role::body, Palette::Color::text2);
    caught->setBaseSize(12, Type::Weight::regular);
    lines->addWidget(caught);
    row->addLayout(lines);
    row->addStretch(1);
    column->addLayout(row);
    return card;
}

} // namespace

LoopStageView::LoopStageView(LoopDriver& driver, QWidget* parent) : QWidget(parent), driver_(driver)
{
    setObjectName(QStringLiteral("loopStage"));
    setFixedSize(int(LoopStage::kWidth), int(LoopStage::kHeight));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing on the stage reacts: the cards' controls see themselves disabled.
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);

    // The recap holder is made first, so every later child stacks above it.
    recapCard_ = new StageFadeHolder(stageRecapCard(nullptr), this);
    buildCards();
    strip_ = new StageMenuStrip(this);
    outline_ = new StageOutline(this);
    // When the driver replaces its model, the cards are rebuilt over the new model and placed
    // again.
    replacedSubscription_ = driver_.onModelReplaced([this] {
        // The old model is about to go: its cards go first.
        dropCards();
        buildCards();
        place();
    });
    // Shown and hidden changes go to whichever bar and card exist at that moment; the null checks
    // cover the time while no cards exist.
    barPresence_ = driver_.bar().onChanged([this](bool shown) {
        if (bar_) bar_->setShown(shown);
    });
    cardPresence_ = driver_.card().onChanged([this](bool shown) {
        if (intervention_) intervention_->setShown(shown);
    });
    place();
}

LoopStageView::~LoopStageView()
{
    // Ends the model listener before the members go, so no model change reaches the bar during
    // destruction.
    modelSubscription_ = {};
}

void LoopStageView::buildCards()
{
    auto& model = driver_.model();
    const double factor = KitStyle::textFactor(this);
    // The bar is 620 points wide, scaled by the text factor. Its size callback does nothing,
    // because place sizes and centres the holder.
    bar_ = new BarView(BarView::Actions{}, BarView::Parts{}, Type::scaled(620, factor), [](QSize) {});
    bar_->setLayout(CoachBar::describe(model, false));
    bar_->flush();
    bar_->setShown(driver_.bar().shown());
    intervention_ = new InterventionCard(model, LoopStage::interventionCardWidth(factor), [](QSize) {}, {}, true);
    intervention_->setShown(driver_.card().shown());
    // Made after the recap card, so above it; the strip and the frame stay on top.
    new StageFadeHolder(bar_, this);
    new StageFadeHolder(intervention_, this);
    if (strip_) strip_->raise();
    if (outline_) outline_->raise();
    // Keeps the bar's layout current as the model changes.
    modelSubscription_ = model.onChanged([this] {
        if (bar_) bar_->setLayout(CoachBar::describe(driver_.model(), false));
    });
}

void LoopStageView::dropCards()
{
    // The listener goes before the cards, so the model cannot call into a deleted bar.
    modelSubscription_ = {};
    // Deleted now, not later: the model they read is destroyed right after.
    if (bar_) delete bar_->parentWidget();
    if (intervention_) delete intervention_->parentWidget();
    bar_ = nullptr;
    intervention_ = nullptr;
}

LoopStageView::Levels LoopStageView::levelsFor(LoopPhase phase)
{
    const auto v = LoopStage::visibilityFor(phase);
    // Each level is 0 or 1, taken from the stage's visibility rules.
    return {v.coachCard ? 1.0 : 0.0, v.workWindow ? 1.0 : 0.0, v.driftWindow ? 1.0 : 0.0, v.interventionCard ? 1.0 : 0.0, v.recap ? 1.0 : 0.0};
}

void LoopStageView::present(const Frame& frame, double now)
{
    // A copy taken before frame_ is overwritten, so the old and new frames can be compared.
    const auto previous = frame_;
    frame_ = frame;
    // On the first frame the driver jumps straight to the phase, and the levels start at their
    // targets with no ease.
    if (!previous) {
        driver_.jump(frame.phase);
        from_ = to_ = now_ = levelsFor(frame.phase);
    } else {
        if (previous->phase != frame.phase) {
            // A change into commitArrive is the wrap to the cycle's start, so it jumps rather than
            // applies.
            if (frame.phase == LoopPhase::commitArrive) driver_.jump(LoopPhase::commitArrive);
            else driver_.apply(frame.phase);
            // The ease starts from the current levels, so a phase change in the middle of an ease
            // carries on without a snap.
            from_ = now_;
            to_ = levelsFor(frame.phase);
            easeStart_ = now;
        }
        if (previous->typed != frame.typed) driver_.setTyped(frame.typed);
    }
    // k runs from 0 to 1 over 0.35 s after easeStart_, and reduce motion makes it 1 at once.
    // Example: 0.175 s in, x = 0.5 and k = 0.875, so a level going from 0 to 1 reads 0.875.
    const double k = frame.reduceMotion ? 1.0 : stageEaseOut((now - easeStart_) / kStageEase);
    const auto mix = [k](double a, double b) { return a + (b - a) * k; };
    const Levels next{mix(from_.coach, to_.coach), mix(from_.work, to_.work), mix(from_.drift, to_.drift), mix(from_.card, to_.card),
        mix(from_.recap, to_.recap)};
    // strip_ and outline_ are held as QWidget, and the constructor builds them as these two types.
    static_cast<StageMenuStrip*>(strip_)->setItem({frame.countdown, frame.muted, DMark::State::ready});
    static_cast<StageOutline*>(outline_)->setFramed(frame.framed);
    // place runs only when a level changed or on the first frame; a settled frame only updates the
    // strip and outline.
    const bool moved = next.coach != now_.coach || next.work != now_.work || next.drift != now_.drift || next.card != now_.card
        || next.recap != now_.recap || !previous;
    now_ = next;
    if (moved) place();
}

LoopStage::Visibility LoopStageView::shownNow() const
{
    // Each element counts as shown above half opacity.
    return {now_.coach > 0.5, now_.work > 0.5, now_.drift > 0.5, now_.card > 0.5, now_.recap > 0.5};
}

void LoopStageView::place()
{
    const auto centreTop = [this](QWidget* holder) {
        if (!holder) return;
        holder->adjustSize();
        // Centred horizontally, with the top at kCardTop less BarView::kMargin.
        holder->move((width() - holder->width()) / 2, int(LoopStage::kCardTop) - BarView::kMargin);
    };
    if (bar_) {
        centreTop(bar_->parentWidget());
        static_cast<StageFadeHolder*>(bar_->parentWidget())->setLevel(now_.coach);
    }
    if (intervention_) {
        centreTop(intervention_->parentWidget());
        static_cast<StageFadeHolder*>(intervention_->parentWidget())->setLevel(now_.card);
    }
    // recap_ backs opacityOfRecap.
    recap_ = now_.recap;
    recapCard_->adjustSize();
    const bool rise = !(frame_ && frame_->reduceMotion);
    // The recap rises into place: at level 0 it sits 10 points low at 120, at 0.5 it sits at 115
    // and at 1 at 110. Under reduce motion it stays at 110.
    recapCard_->move((width() - recapCard_->width()) / 2, int(kRecapTop + (rise ? (1 - recap_) * kRecapRise : 0)));
    static_cast<StageFadeHolder*>(recapCard_)->setLevel(recap_);
    // Repaints the windows, which paint straight from now_.
    update();
}

void LoopStageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), KitStyle::color(Palette::Color::bg, this));
    // Below 0.001 the window is skipped, the same threshold the fade holders use to hide.
    if (now_.work > 0.001) {
        p.setOpacity(now_.work);
        // The work window rises from 16 points below as it fades in.
        paintWindow(p, kWorkHome.translated(0, (1 - now_.work) * LoopStage::kWorkShift), QStringLiteral("pricing.fig"), false);
    }
    if (now_.drift > 0.001) {
        p.setOpacity(now_.drift);
        // The drift window slides in from 520 points to the right. That starts its left edge at
        // 900, past the 880-point stage.
        paintWindow(p, kDriftHome.translated((1 - now_.drift) * LoopStage::kDriftShift, 0), QStringLiteral("YouTube"), true);
    }
    p.setOpacity(1);
}

void LoopStageView::paintWindow(QPainter& p, const QRectF& r, const QString& title, bool video)
{
    const auto shape = KitStyle::continuousRect(r, 10);
    // The shadow: black at 25 %, blurred about 20 points, 8 points down.
    for (int i = 8; i >= 1; --i) {
        QColor shade(0, 0, 0, int(255 * 0.25 / 8));
        p.fillPath(KitStyle::continuousRect(r.translated(0, 8).adjusted(-i * 2.5, -i * 2.5 + 4, i * 2.5, i * 2.5), 10 + i * 2.5), shade);
    }
    p.fillPath(shape, KitStyle::color(Palette::Color::card, this));
    const QColor line = KitStyle::color(Palette::Color::line, this);
    p.setPen(Qt::NoPen);
    // Three 10-point window-control dots, 16 points apart.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(line);
        p.drawEllipse(QRectF(r.left() + 12 + i * 16, r.top() + 11, 10, 10));
    }
    p.setBrush(Qt::NoBrush);
    p.setFont(KitStyle::font(Type::Role::label, this, std::nullopt, 0.0));
    p.setPen(KitStyle::color(Palette::Color::text3, this));
    // The title is centred in the 32-point title bar and kept clear of the dots on both sides.
    p.drawText(QRectF(r.left() + 12 + 42, r.top(), r.width() - 24 - 84, 32), Qt::AlignCenter, title);
    p.fillRect(QRectF(r.left(), r.top() + 32, r.width(), 1), line);
    // The content area sits below the title bar's 1-point rule with 16 points of padding.
    const QRectF content(r.left() + 16, r.top() + 33 + 16, r.width() - 32, r.height() - 33 - 32);
    if (video) {
        p.fillPath(KitStyle::continuousRect(content, 10), KitStyle::color(Palette::Color::sessionInk, this));
        const double size = LoopStage::playSymbolSize(KitStyle::textFactor(this));
        const QPointF c = content.center();
        QPainterPath play;
        play.moveTo(c.x() - size * 0.35, c.y() - size * 0.45);
        play.lineTo(c.x() + size * 0.5, c.y());
        play.lineTo(c.x() - size * 0.35, c.y() + size * 0.45);
        play.closeSubpath();
        p.fillPath(play, KitStyle::color(Palette::Color::onSessionInk2, this));
    } else {
        // Placeholder text lines, 10 points tall and 22 points apart.
        const double widths[] = {320, 240, 280, 200, 260};
        double y = content.top();
        for (const double w : widths) {
            p.fillPath(KitStyle::continuousRect(QRectF(content.left(), y, w, 10), 4), KitStyle::color(Palette::Color::card2, this));
            y += 22;
        }
    }
    p.setPen(QPen(line, 1));
    p.drawPath(shape);
}
