/*
 * Draws a BarLayout as a Qt widget and animates it folding into and out of the pill. `setLayout`
 * stores the layout and coalesces rebuilds into one queued call. `rebuild` deletes the content
 * column and builds one widget per block in the layout's order; the composer and the proposal card
 * are kept alive across rebuilds by reparenting them. When a queue and a clock are given, ticks on
 * the queue step the BarMotion frames and the listening line's breath, and `paintEvent` draws the
 * surface at its current fold. User presses go back through the `actions_` callbacks, each checked
 * before it is called.
 */
#include "coach_panel/BarView.h"

#include "coach_panel/AssistantWorkingPanel.h"
#include "coach_panel/InstrumentButton.h"
#include "coach_panel/ListeningPanel.h"
#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/OptionChips.h"
#include "kit/PillButton.h"
#include "onboarding/screens/ThinkingLine.h"
#include "shaping/DropProposalButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

using Block = BarLayout::Block;
constexpr double kBarRadius = 16;
// Passed to ThinkingLine as the interval between thinking phrases.
constexpr double kBarThinkingEvery = 2.4;
// Height of the surface when fully folded into the pill.
constexpr double kBarFoldedHeight = 32;
// One tick per sixtieth of a second while anything moves.
constexpr Seconds kBarFrame{1.0 / 60};

QString barText(const std::string& text) { return QString::fromStdString(text); }

// Every label is word-wrapped; callers that need a single line turn wrapping off afterwards.
KitLabel* barLabel(const std::string& text, double points, Palette::Color ink, QWidget* parent = nullptr,
    Type::Weight weight = Type::Weight::regular)
{
    auto* label = new KitLabel(barText(text), Type::Role::body, ink, parent);
    label->setBaseSize(points, weight);
    label->setWordWrap(true);
    return label;
}

// Hands the zero-margin column back through `column`. The box has no parent until the caller adds
// it to a layout.
QWidget* barColumnBox(const char* name, int spacing, QVBoxLayout** column)
{
    auto* box = new QWidget;
    box->setObjectName(QString::fromUtf8(name));
    *column = new QVBoxLayout(box);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    return box;
}

// A card drawn on a rounded rectangle: the pending act and the summary rows.
class BarPlate final : public QWidget {
public:
    BarPlate(Palette::Color fill, Palette::Color stroke, double strokeOpacity) : fill_(fill), stroke_(stroke), strokeOpacity_(strokeOpacity) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A half-pixel inset puts the 1-px stroke on pixel centres, so it isn't cut off at the
        // widget's edges.
        const QPainterPath shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        painter.fillPath(shape, KitStyle::color(fill_, this));
        painter.strokePath(shape, QPen(KitStyle::color(stroke_, this, strokeOpacity_), 1.0));
    }

private:
    Palette::Color fill_;
    Palette::Color stroke_;
    double strokeOpacity_;
};

QString barRunsHtml(const std::vector<NamedRun>& runs, const QColor& ink, const QColor& nameInk)
{
    QString html;
    for (const auto& run : runs) {
        // Each run is HTML-escaped, so run text shows literally inside the rich-text label.
        const QString text = barText(run.text).toHtmlEscaped();
        html += run.isName ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(nameInk.name(), text)
                           : QStringLiteral("<span style=\"color:%1\">%2</span>").arg(ink.name(), text);
    }
    return html;
}

} // namespace

// Creates the composer once and hides it until a rebuild places it; `fade_` is replaced on every
// rebuild.
BarView::BarView(Actions actions, Parts parts, double width, std::function<void(QSize)> onResize, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
    , parts_(std::move(parts))
    , width_(width)
    , onResize_(std::move(onResize))
    , composer_(new AssistantComposer(actions_.composer, this))
    , fade_(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("barView"));
    setAttribute(Qt::WA_TranslucentBackground);
    fade_->setOpacity(1.0);
    auto* outer = new QVBoxLayout(this);
    // The surface is inset by kMargin when painted, and the content sits a further kPadding inside
    // it. SetFixedSize makes the widget follow its content's size hint, which `adjustSize` relies
    // on.
    outer->setContentsMargins(kMargin + kPadding, kMargin + kPadding, kMargin + kPadding, kMargin + kPadding);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    composer_->hide();
    rebuild();
}

void BarView::setLayout(BarLayout layout)
{
    layout_ = std::move(layout);
    // Several `setLayout` calls before the event loop runs cause only one rebuild, which uses the
    // last layout. `flush` forces that rebuild at once.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void BarView::flush()
{
    if (pending_) rebuild();
}

void BarView::setCardWidth(double width)
{
    // An unchanged width does not rebuild; the comparison is exact.
    if (width == width_) return;
    width_ = width;
    rebuild();
}

void BarView::setShown(bool shown, bool animate)
{
    // The same target is ignored, with one exception: an unanimated call still gets through while
    // a motion runs, so that it can stop the motion and snap to the target.
    if (shown_ == shown && (animate || !moving_)) return;
    shown_ = shown;
    // Animation needs both a queue for ticks and a clock for times; without either, the card jumps
    // straight to its end state.
    const bool timed = animate && parts_.queue && parts_.clock;
    if (!timed) {
        moving_ = false;
        // Fields in Frame order: unfolded, opacity, offset, settled.
        motion_ = BarMotion::Frame{shown ? 1.0 : 0.0, shown ? 1.0 : 0.0, shown ? 0.0 : BarMotion::kHiddenOffset, true};
        if (KitStyle::reduceMotion(this)) {
            motion_.unfolded = 1; // no fold under reduce motion
            motion_.offset = 0;
        }
        applyMotion();
        return;
    }
    // Records the start time, applies the first frame at once and starts ticking if ticks aren't
    // already running.
    motionFrom_ = parts_.clock->uptime();
    moving_ = true;
    frameTick();
    runFrames();
}

std::optional<double> BarView::listeningLine() const
{
    // No value means no line is drawn. Without a start time or a clock, the line shows at full
    // opacity.
    if (!layout_.listeningLine) return std::nullopt;
    if (!listeningFrom_ || !parts_.clock) return 1.0;
    return BarMotion::breath(Seconds{parts_.clock->uptime() - *listeningFrom_}, KitStyle::reduceMotion(this));
}

bool BarView::breathing() const { return listeningFrom_ && !KitStyle::reduceMotion(this); }

void BarView::runFrames()
{
    // Does nothing when there is no queue, when ticks are already pending, or when nothing moves
    // or breathes.
    if (!parts_.queue || frames_.pending() || !(moving_ || breathing())) return;
    frames_ = parts_.queue->every(kBarFrame, [this] { frameTick(); });
}

void BarView::frameTick()
{
    if (moving_) {
        // Each frame is recomputed from the clock rather than stepped, so a late or dropped tick
        // does not slow the motion.
        motion_ = BarMotion::frame(shown_, Seconds{parts_.clock->uptime() - motionFrom_}, KitStyle::reduceMotion(this));
        moving_ = !motion_.settled;
        applyMotion();
    } else if (breathing()) {
        // While only breathing, only the top strip is repainted: the margin plus the 2-px line and
        // a pixel to spare.
        update(QRect(0, 0, width(), kMargin + 3)); // only the line along the top
    }
    // Stops the ticks once settled; `setShown` or a rebuild starts them again through `runFrames`.
    if (!moving_ && !breathing()) frames_.cancel(); // settled: no frames until the next change
}

void BarView::applyMotion()
{
    // Clamped because the effect's opacity only takes values from 0 to 1.
    if (fade_) fade_->setOpacity(std::clamp(motion_.opacity, 0.0, 1.0));
    if (column_) {
        // The content is clipped to the surface while it folds.
        if (motion_.unfolded < 1) {
            QPainterPath clip;
            clip.addPath(KitStyle::continuousRect(foldedSurface(), kBarRadius));
            // The mask is in the column's own coordinates, so the surface path is moved by minus
            // the column's position first.
            column_->setMask(QRegion(clip.translated(-column_->pos()).toFillPolygon().toPolygon()));
        } else {
            column_->clearMask();
        }
    }
    update();
}

QRectF BarView::foldedSurface() const
{
    // The surface moves between a pill of pillWidth × 32 and the full rectangle, centred
    // horizontally. For example, in a 400 × 200 rect with a 120 pill and unfolded 0.5, the surface
    // is 260 wide and 116 high. A value above 1 during overshoot makes it larger than the full
    // rectangle.
    const QRectF full = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double u = motion_.unfolded;
    const double pill = std::min(parts_.pillWidth, full.width());
    const double width = pill + (full.width() - pill) * u;
    const double height = std::max(0.0, kBarFoldedHeight + (full.height() - kBarFoldedHeight) * u);
    return QRectF(full.center().x() - width / 2, full.top() + motion_.offset, width, height);
}

void BarView::rebuild()
{
    // Cleared first so that a `setLayout` made during the rebuild queues a fresh one.
    pending_ = false;
    // The composer and the proposal card outlive the column; the composer
    // keeps the keyboard it had.
    const bool typing = composer_->field()->hasFocus();
    // Reparenting to the view keeps the composer and the card alive when the old column and all
    // its block widgets are deleted below.
    composer_->setParent(this);
    composer_->hide();
    if (card_) card_->setParent(this);
    delete column_;
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("barColumn"));
    // The column fills the card's width minus the padding on both sides, and never goes below 0.
    column_->setFixedWidth(std::max(0, static_cast<int>(std::lround(width_)) - 2 * kPadding));
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The card widget survives only while the proposals block shows a single-proposal card.
    // Otherwise it is deleted later and its id is cleared, so the next card is built fresh.
    const bool keepsCard = layout_.shows(Block::proposals) && layout_.proposals.card;
    if (!keepsCard && card_) {
        card_->deleteLater();
        card_ = nullptr;
        cardId_.clear();
    }

    // The order of `blocks` is the order the card stacks them from top to bottom.
    for (const auto block : layout_.blocks) {
        switch (block) {
        case Block::composer:
            // The composer gets its state on every rebuild before it is moved into the new column.
            composer_->setState(layout_.composer, layout_.input, layout_.composerFocus);
            composer_->setParent(column_);
            column->addWidget(composer_);
            composer_->show();
            break;
        case Block::sessionSlot:
            if (parts_.sessionSlot) {
                // The slot is optional, and its factory may return null, in which case nothing is
                // added.
                if (QWidget* slot = parts_.sessionSlot()) column->addWidget(slot);
            }
            break;
        case Block::listening:
            column->addWidget(new ListeningPanel(layout_.listening.level, layout_.listening.blind, actions_.stopAndSend));
            break;
        case Block::prose:
            if (QWidget* prose = buildProse()) column->addWidget(prose);
            break;
        case Block::answerChips: {
            auto* chips = new OptionChips(layout_.chips.options, !layout_.chips.enabled, actions_.choose);
            // The chips are capped at 520 scaled points and aligned left rather than stretched.
            chips->setMaximumWidth(KitStyle::scaled(520, this));
            column->addWidget(chips, 0, Qt::AlignLeft);
            break;
        }
        case Block::pendingAct: column->addWidget(buildAct()); break;
        case Block::results: column->addWidget(buildResults()); break;
        case Block::away: column->addWidget(buildAway()); break;
        case Block::scheduled: {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(InstrumentButton::make(QStringLiteral("Start it"), InstrumentButton::Style::live, actions_.startScheduled));
            row->addStretch(1);
            column->addLayout(row);
            break;
        }
        case Block::proposals: column->addWidget(buildProposals()); break;
        case Block::prepare: column->addWidget(buildPrepare()); break;
        case Block::message:
            column->addWidget(barLabel(layout_.message.text, 12, layout_.message.error ? Palette::Color::dangerInk : Palette::Color::text3));
            break;
        }
    }
    // A new effect is made on each rebuild because the old one belonged to the deleted column. Its
    // opacity comes from `motion_`, so a rebuild during a fade does not jump.
    fade_ = new QGraphicsOpacityEffect(this);
    fade_->setOpacity(std::clamp(motion_.opacity, 0.0, 1.0));
    column_->setGraphicsEffect(fade_);
    // The line breathes from the moment it appears.
    if (layout_.listeningLine && !listeningFrom_ && parts_.clock) listeningFrom_ = parts_.clock->uptime();
    if (!layout_.listeningLine) listeningFrom_.reset();
    // Starts ticks if the line has just begun breathing.
    runFrames();
    QWidget::layout()->addWidget(column_);
    column_->show();
    // Focus is given back only if the composer had it and is still visible and enabled.
    if (typing && composer_->isVisible() && composer_->field()->isEnabled()) composer_->field()->setFocus(Qt::OtherFocusReason);
    // The layout is activated before `adjustSize` so that the size reported below reflects the new
    // blocks.
    QWidget::layout()->activate();
    adjustSize();
    update();
    // `onResize_` fires only when the size actually changes.
    if (size() != reported_) {
        reported_ = size();
        if (onResize_) onResize_(reported_);
    }
}

QWidget* BarView::buildProse()
{
    using Kind = BarLayout::Prose::Kind;
    const auto& prose = layout_.prose;
    const auto replyLine = [this](const std::string& text) {
        auto* line = barLabel(text, 13, Palette::Color::text);
        line->setObjectName(QStringLiteral("reply"));
        line->setMaximumWidth(KitStyle::scaled(520, this));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return line;
    };
    switch (prose.kind) {
    // Returning null for `nothing` means no widget is added, so no gap appears in the column.
    case Kind::nothing: return nullptr;
    case Kind::disclaimer: {
        auto* line = barLabel(BarLayout::kDisclaimer, 12, Palette::Color::text3);
        line->setObjectName(QStringLiteral("disclaimer"));
        return line;
    }
    case Kind::reply: return replyLine(prose.reply);
    case Kind::thinking: break;
    }
    QVBoxLayout* column = nullptr;
    QWidget* box = barColumnBox("thinking", 8, &column);
    column->setContentsMargins(0, 0, 0, 4);
    // The streamed reply so far sits above the thinking row.
    if (!prose.reply.empty()) column->addWidget(replyLine(prose.reply));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Reasoning text, when present, takes the place of the rotating thinking phrases.
    if (!prose.reasoning.empty()) {
        row->addWidget(ReasoningLine::make(barText(prose.reasoning)), 0, Qt::AlignBaseline);
    } else {
        QStringList phrases;
        for (const auto& phrase : prose.thinkingPhrases) phrases << barText(phrase);
        row->addWidget(new ThinkingLine(phrases, kBarThinkingEvery), 0, Qt::AlignBaseline);
    }
    row->addStretch(1);
    if (!prose.elapsed.empty()) {
        auto* elapsed = barLabel(prose.elapsed, 12, Palette::Color::text3);
        elapsed->setObjectName(QStringLiteral("elapsed"));
        elapsed->setWordWrap(false);
        // Keeps a minimum width for the counter and aligns it right.
        elapsed->setMinimumWidth(26);
        elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(elapsed, 0, Qt::AlignBaseline);
    }
    column->addLayout(row);
    // The working panel appears only when the coach was given something; expanding it goes through
    // `toggleWorking`.
    if (!prose.working.empty()) column->addWidget(new AssistantWorkingPanel(prose.working, prose.workingExpanded, actions_.toggleWorking));
    return box;
}

QWidget* BarView::buildAct()
{
    const auto& act = layout_.act;
    // The border is drawn at half opacity, in the danger ink when the act is marked dangerous.
    auto* plate = new BarPlate(Palette::Color::card, act.dangerBorder ? Palette::Color::dangerInk : Palette::Color::line, 0.5);
    plate->setObjectName(QStringLiteral("pendingAct"));
    auto* column = new QVBoxLayout(plate);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(barLabel(act.question, 13, Palette::Color::text));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new PillButton(barText(act.confirm), act.confirmDanger ? PillButton::Style::danger : PillButton::Style::primary, actions_.confirmAct));
    row->addWidget(new PillButton(barText(act.decline), PillButton::Style::ghost, actions_.cancelAct));
    row->addStretch(1);
    column->addLayout(row);
    // Disabling the plate disables both of its buttons.
    plate->setEnabled(act.enabled);
    return plate;
}

QWidget* BarView::buildResults()
{
    QVBoxLayout* column = nullptr;
    QWidget* box = barColumnBox("results", 6, &column);
    for (const auto& line : layout_.results.lines) {
        // Done lines use the main text ink, failed lines the danger ink, and notes the secondary
        // ink.
        const auto ink = line.kind == BarLayout::ResultLine::Kind::done     ? Palette::Color::text
                         : line.kind == BarLayout::ResultLine::Kind::failed ? Palette::Color::dangerInk
                                                                            : Palette::Color::text2;
        auto* label = barLabel(line.text, 13, ink);
        label->setMaximumWidth(KitStyle::scaled(520, this));
        column->addWidget(label);
    }
    if (layout_.results.undo) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new PillButton(QStringLiteral("Undo"), PillButton::Style::ghost, actions_.undo));
        row->addStretch(1);
        column->addLayout(row);
    }
    box->setEnabled(layout_.results.enabled);
    return box;
}

QWidget* BarView::buildAway()
{
    QVBoxLayout* column = nullptr;
    QWidget* box = barColumnBox("away", 12, &column);
    const auto& away = layout_.away;
    // The over line and the more-time rows below are shown only when the line is present.
    if (away.overLine) column->addWidget(barLabel(*away.overLine, 13, Palette::Color::text2));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(InstrumentButton::make(QStringLiteral("Stop it there"), InstrumentButton::Style::accent, actions_.stopAway));
    row->addWidget(InstrumentButton::make(QStringLiteral("Pick it back up"), InstrumentButton::Style::secondary, [this] {
        // Passing no value resumes without adding minutes.
        if (actions_.resumeAway) actions_.resumeAway(std::nullopt);
    }));
    row->addStretch(1);
    column->addLayout(row);
    if (away.overLine) {
        column->addWidget(barLabel(BarLayout::kMoreTime, 12, Palette::Color::text3));
        auto* more = new QHBoxLayout;
        more->setSpacing(8);
        // One button per kMoreMinutes entry, +15, +30 and +45 min, each passing its minutes to
        // `resumeAway`.
        for (const int minutes : BarLayout::kMoreMinutes) {
            more->addWidget(InstrumentButton::make(QStringLiteral("+%1 min").arg(minutes), InstrumentButton::Style::secondary, [this, minutes] {
                if (actions_.resumeAway) actions_.resumeAway(minutes);
            }));
        }
        more->addStretch(1);
        column->addLayout(more);
    }
    return box;
}

QWidget* BarView::buildProposals()
{
    const auto& p = layout_.proposals;
    QVBoxLayout* outer = nullptr;
    QWidget* box = barColumnBox("proposals", 12, &outer);
    QVBoxLayout* list = nullptr;
    QWidget* listBox = barColumnBox("proposalList", 8, &list);
    outer->addWidget(listBox);
    if (p.card) {
        const std::string id = p.card->id;
        // The same proposal id updates the existing widget in place and keeps whatever state it
        // holds; a different id replaces it.
        if (card_ && cardId_ == id) {
            card_->setProposal(*p.card, p.changedFields);
        } else {
            if (card_) card_->deleteLater();
            ProposalCard::Fields f;
            f.proposal = *p.card;
            // The callbacks capture the id by value, so each one addresses the proposal the card
            // was built for.
            f.onMinutes = [this, id](std::optional<int> minutes) {
                if (actions_.setMinutes) actions_.setMinutes(id, minutes);
            };
            f.onDrop = [this, id] {
                if (actions_.dropProposal) actions_.dropProposal(id);
            };
            f.onEdit = [this, id](ProposalCard::Field field, const std::string& text) {
                if (actions_.setField) actions_.setField(id, ProposalCard::key(field), text);
            };
            // Workspace edits are offered only when a workspace was given.
            f.hasWorkspaceEdits = static_cast<bool>(parts_.workspace);
            f.workspace = parts_.workspace;
            f.changed = p.changedFields;
            f.showWhy = true;
            f.progressive = parts_.progressive;
            card_ = new ProposalCard(std::move(f));
            cardId_ = id;
        }
        // Moved into the fresh list box on every rebuild, because the previous box was deleted
        // with the old column.
        card_->setParent(listBox);
        list->addWidget(card_);
        card_->show();
    }
    for (const auto& r : p.rows) {
        // Each extra proposal gets a summary plate with its title, its minutes if any, and a drop
        // button bound to its own id.
        auto* plate = new BarPlate(Palette::Color::cardTranslucent, Palette::Color::hair, 1.0);
        plate->setObjectName(QStringLiteral("proposalRow"));
        plate->setAccessibleName(barText(r.title));
        auto* row = new QHBoxLayout(plate);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        row->addWidget(barLabel(r.title, 13, Palette::Color::text), 1, Qt::AlignTop);
        row->addSpacing(6);
        if (!r.minutes.empty()) {
            auto* minutes = barLabel(r.minutes, 12, Palette::Color::text3);
            minutes->setWordWrap(false);
            row->addWidget(minutes, 0, Qt::AlignTop);
        }
        row->addWidget(new DropProposalButton([this, id = r.id] {
            if (actions_.dropProposal) actions_.dropProposal(id);
        }), 0, Qt::AlignTop);
        list->addWidget(plate);
    }
    if (p.changedNote) list->addWidget(barLabel(BarLayout::kChangedNote, 12, Palette::Color::text3));

    QVBoxLayout* actions = nullptr;
    QWidget* actionBox = barColumnBox("proposalActions", 6, &actions);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QWidget* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("proposalButtons"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    // With a single card, the choice is to start now (`addProposals(true)`) or add to today
    // (`false`). With several rows, the proposals are handed off to Today instead.
    if (p.card) {
        auto* start = InstrumentButton::make(QStringLiteral("Start now"), InstrumentButton::Style::live, [this] {
            if (actions_.addProposals) actions_.addProposals(true);
        });
        start->setToolTip(QString::fromUtf8(Copy::barStartHelp.data(), static_cast<int>(Copy::barStartHelp.size())));
        buttonRow->addWidget(start);
        buttonRow->addWidget(InstrumentButton::make(QStringLiteral("Add to today"), InstrumentButton::Style::accent, [this] {
            if (actions_.addProposals) actions_.addProposals(false);
        }));
    } else {
        buttonRow->addWidget(InstrumentButton::make(QStringLiteral("Open in Today"), InstrumentButton::Style::accent, actions_.handOffCut));
    }
    buttons->setEnabled(p.actionsEnabled);
    row->addWidget(buttons);
    const bool changeIt = p.change == BarLayout::Proposals::Change::changeIt;
    // The label and the action both follow the change mode: asking for a change, or reshaping from
    // the start.
    auto* change = QuietChoice::make(changeIt ? QStringLiteral("Change it") : QStringLiteral("Start over"), true,
        changeIt ? actions_.requestChange : actions_.reshape);
    change->setMaximumWidth(static_cast<int>(BarLayout::kChangeWidth));
    // Off when the actions as a whole are off, or when changing alone is off.
    change->setEnabled(p.actionsEnabled && p.changeEnabled); // the action rows go off as a whole
    row->addWidget(change);
    row->addStretch(1);
    actions->addLayout(row);
    if (p.startOverNote) actions->addWidget(barLabel(BarLayout::kStartOverNote, 12, Palette::Color::text3));
    if (p.finishLineNote) actions->addWidget(barLabel(BarLayout::kFinishLineNote, 12, Palette::Color::text3));
    if (p.capacityLine) actions->addWidget(barLabel(*p.capacityLine, 12, Palette::Color::text3));
    // While busy, the whole action area is drawn at half opacity.
    if (p.dimmed) {
        auto* dim = new QGraphicsOpacityEffect(actionBox);
        dim->setOpacity(0.5);
        actionBox->setGraphicsEffect(dim);
    }
    outer->addWidget(actionBox);
    return box;
}

QWidget* BarView::buildPrepare()
{
    const auto& p = layout_.prepare;
    QVBoxLayout* column = nullptr;
    QWidget* box = barColumnBox("prepareCard", 8, &column);
    box->setAccessibleName(barText(p.label));
    // Created empty, then switched to rich text, so the escaped runs are not shown as plain text.
    auto* opening = barLabel({}, 13, Palette::Color::text2);
    opening->setTextFormat(Qt::RichText);
    // Names are drawn in the main text ink; the rest of the opening is in the secondary ink.
    opening->setText(barRunsHtml(p.opening, KitStyle::color(Palette::Color::text2, this), KitStyle::color(Palette::Color::text, this)));
    column->addWidget(opening);
    if (p.fixable) column->addWidget(barLabel(*p.fixable, 12, Palette::Color::text3));
    QWidget* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(InstrumentButton::make(QStringLiteral("Focus and start"), InstrumentButton::Style::live, [this] {
        if (actions_.choosePrepare) actions_.choosePrepare(true);
    }));
    row->addWidget(InstrumentButton::make(QStringLiteral("Start as is"), InstrumentButton::Style::accent, [this] {
        if (actions_.choosePrepare) actions_.choosePrepare(false);
    }));
    row->addWidget(QuietChoice::make(QStringLiteral("Edit setup\u2026"), true, actions_.editSetup));
    row->addStretch(1);
    buttons->setEnabled(p.enabled);
    column->addWidget(buttons);
    return box;
}

void BarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = foldedSurface();
    // Nothing is painted while the folded surface has no area.
    if (surface.height() <= 0 || surface.width() <= 0) return;
    // A custom surface painter from `parts_` is used when given; otherwise the surface is filled
    // with the card colour.
    if (parts_.surface) parts_.surface(painter, surface, this);
    else painter.fillPath(KitStyle::continuousRect(surface, kBarRadius), KitStyle::color(Palette::Color::card, this));
    const QPainterPath shape = KitStyle::continuousRect(surface, kBarRadius);
    painter.strokePath(shape, QPen(KitStyle::color(Palette::Color::line, this), 1.0));
    if (const auto line = listeningLine()) {
        painter.save();
        // The clip makes the 2-px live line follow the rounded corners, and its opacity is the
        // current breath value.
        painter.setClipPath(shape);
        painter.fillRect(QRectF(surface.left(), surface.top(), surface.width(), 2), KitStyle::color(Palette::Color::live, this, *line));
        painter.restore();
    }
}

void BarView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Tells the owner about pointer hover, if it asked to be told.
    if (actions_.hovering) actions_.hovering(true);
}

void BarView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (actions_.hovering) actions_.hovering(false);
}
