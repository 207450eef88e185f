/*
 * Builds the stuck card's widgets once and then redraws them from a SessionPlateLook::StuckCard
 * worked out from the shared flow. The widgets are the reason chips in a grid that reflows with
 * the width, a note field that grows with its text, the ask pill, a coach box that comes and goes,
 * an error line and the primary action. `show` stores the live session and then pushes only what
 * differs from the last look drawn; it rebuilds the coach box only when the coach, the move or the
 * offline flag changes. Each tap calls the flow with the session from the latest `show` and the
 * moves table. Note typing goes into the flow, and a flow note is written back into the field only
 * when the two differ.
 */
#include "today/StuckCardView.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "today/PlateParts.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Serves both as each chip's width hint and as the unit `placeChips` uses to count columns.
constexpr int kStuckChipMinWidth = 128;
constexpr int kStuckAskMax = 190;
constexpr int kStuckActionMax = 200;

// One reason: its label centred on a rounded plate, accent when chosen.
class StuckReasonChip final : public QAbstractButton {
public:
    // Not checkable: a click only runs `tap`, and the chosen look comes back through
    // `setSelected`, so the flow, not Qt's checked state, decides which chip is lit.
    StuckReasonChip(const QString& title, std::function<void()> tap, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    }
    void setSelected(bool on)
    {
        // Returning early on an unchanged value skips a repaint and an accessibility change on
        // every `show`.
        if (selected_ == on) return;
        selected_ = on;
        setAccessibleDescription(on ? QStringLiteral("selected") : QString());
        update();
    }
    bool selected() const { return selected_; }
    // The width is fixed at the minimum, and the Expanding policy lets the grid stretch it wider.
    // The height is the rounded-up font height plus 12: a height of 15.2 gives 16 + 12 = 28.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(chipFont());
        return QSize(kStuckChipMinWidth, static_cast<int>(std::ceil(metrics.height())) + 12);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        // The half-point inset keeps the 1-point outline inside the widget so it is not clipped at
        // the edges.
        const auto shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
        if (selected_) painter.fillPath(shape, KitStyle::color(Palette::Color::accentSoft, this));
        painter.strokePath(shape, QPen(KitStyle::color(selected_ ? Palette::Color::accent : Palette::Color::onSessionHair, this), 1));
        painter.setFont(chipFont());
        painter.setPen(KitStyle::color(selected_ ? Palette::Color::accentInk : Palette::Color::text3, this));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    // The size is 12 scaled for this widget, so `sizeHint` and painting always measure the same
    // font.
    QFont chipFont() const { return KitStyle::font(KitStyle::scaled(12, this), Type::Weight::bold); }
    bool selected_ = false;
};

// A soft box on the plate, for the coach's answer and the note.
class StuckSoftBox final : public QWidget {
public:
    explicit StuckSoftBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 6), KitStyle::color(Palette::Color::onSessionInk, this, 0.08));
    }
};

} // namespace

// Widgets are added top to bottom in the order head, chip grid, note column with the ask, error
// label, action row. `show` relies on the error label staying in the column because it places the
// coach box just before it.
StuckCardView::StuckCardView(std::shared_ptr<StuckFlow> flow, const StuckMoves& moves, QWidget* parent)
    : QWidget(parent), flow_(std::move(flow)), moves_(moves)
{
    setObjectName("stuckCard");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    PlateParts::cardHead(column_, "What\u2019s pulling you off?", 15, std::nullopt, this);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
    // Chip i is built from the i-th reason in StuckReasons::allCases, and `show` pairs it with
    // `look.chips[i]` by position, so both must follow that order.
    for (auto reason : StuckReasons::allCases) {
        auto* chip = new StuckReasonChip(QString::fromUtf8(StuckReasons::title(reason).data(), static_cast<qsizetype>(StuckReasons::title(reason).size())),
            [this, reason] { flow_->pick(reason, active_); }, this);
        chips_.push_back(chip);
    }
    // The first placement assumes room for three columns: (3·128 + 16 + 8) / 136 = 3. Real widths
    // replace it on the first resize.
    placeChips(3 * kStuckChipMinWidth + 16);
    column_->addLayout(grid_);

    auto* noteColumn = new QVBoxLayout;
    noteColumn->setSpacing(6);
    note_ = new QPlainTextEdit(this);
    note_->setObjectName("stuckNote");
    note_->setAccessibleName(QStringLiteral("What's actually in the way? (optional)"));
    note_->setPlaceholderText(QStringLiteral("What's actually in the way? (optional)"));
    note_->setFont(KitStyle::font(Type::Role::body, this));
    note_->setFrameShape(QFrame::NoFrame);
    note_->setTabChangesFocus(true);
    // The field's colours come from a fixed Look{true, false} rather than from this widget. The
    // hair colour is written with its alpha (HexArgb).
    note_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(255,255,255,20); border: 1px solid %1; border-radius: 6px; padding: 4px; color: %2; }")
                             .arg(KitStyle::color(Palette::Color::onSessionHair, Palette::Look{true, false}).name(QColor::HexArgb),
                                 KitStyle::color(Palette::Color::text, Palette::Look{true, false}).name()));
    // The height is refitted on every keystroke. The text goes to the flow only when it differs,
    // so the `setPlainText` in `show` does not echo the same note back into the flow.
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        fitNote();
        const std::string text = note_->toPlainText().toStdString();
        if (text != flow_->state().note) flow_->setNote(text);
    });
    noteColumn->addWidget(note_);
    // The title stays empty until `show` sets one. The tap passes no argument in the first slot,
    // together with the current session and the moves table.
    ask_ = new PillButton(QString(), PillButton::Style::ghost, [this] { flow_->ask(std::nullopt, active_, moves_); }, this);
    ask_->setMaximumWidth(kStuckAskMax);
    noteColumn->addWidget(ask_, 0, Qt::AlignLeft);
    column_->addLayout(noteColumn);
    // Sets a starting height from the current font before the first `show` and before any text
    // exists.
    fitNote();

    // Starts empty. `show` fills it and shows it only when the look carries an error.
    error_ = PlateParts::label("", Type::Role::callout, Palette::Color::dangerInk, this);
    error_->setObjectName("stuckError");
    column_->addWidget(error_);
    auto* actionRow = new QHBoxLayout;
    action_ = new PillButton(QString(), PillButton::Style::primary, [this] { flow_->take(active_, moves_); }, this);
    action_->setMaximumWidth(kStuckActionMax);
    actionRow->addWidget(action_);
    actionRow->addStretch(1);
    column_->addLayout(actionRow);
}

void StuckCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Chips are placed again on every resize, and `placeChips` returns early unless the column
    // count changes.
    placeChips(width());
}

bool StuckCardView::event(QEvent* event)
{
    // The note is a plain field: it takes the text size when shown and when the look changes.
    if (event->type() == QEvent::Show || event->type() == KitStyle::lookChangedEvent()) {
        note_->setFont(KitStyle::font(Type::Role::body, this));
        fitNote();
    }
    return QWidget::event(event);
}

void StuckCardView::placeChips(int width)
{
    // Each extra column needs 128 points plus 8 of spacing, and the last column has no spacing
    // after it, hence the added 8. For example, width 300 gives 308 / 136 = 2 columns and width
    // 263 gives 1. The result is never below one.
    const int columns = std::max(1, (width + 8) / (kStuckChipMinWidth + 8));
    // When the count is unchanged nothing moves, so resizes within the same band cost nothing.
    if (columns == columns_) return;
    columns_ = columns;
    for (auto* chip : chips_) grid_->removeWidget(chip);
    // Stretch is cleared on every column the grid has had, so columns left over from a wider
    // layout keep no weight.
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    // Chips fill row by row: with 3 columns, chip 4 goes to row 1, column 1.
    for (std::size_t i = 0; i < chips_.size(); ++i) grid_->addWidget(chips_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
}

void StuckCardView::fitNote()
{
    const QFontMetricsF metrics(note_->font());
    // For a plain text document the height is a line count. It is clamped to 2–4, so the field
    // shows between two and four lines and scrolls beyond that.
    const int lines = std::clamp(static_cast<int>(note_->document()->size().height()), 2, 4);
    // Line spacing times lines, rounded up, plus 16 for the padding and border: 17.5 × 3 = 52.5
    // gives 53 + 16 = 69.
    note_->setFixedHeight(static_cast<int>(std::ceil(metrics.lineSpacing() * lines)) + 16);
}

void StuckCardView::show(const SessionView::Active& active)
{
    // Stored before the early return below so that taps always use the newest session, even when
    // nothing is redrawn.
    active_ = active;
    const auto look = SessionPlateLook::stuckCard(*flow_, active);
    // The flow's note is edited here; only a note changed elsewhere is put back.
    const QString note = QString::fromStdString(flow_->state().note);
    // Replacing the text moves the caret, so it happens only when the flow's note differs. It also
    // runs before the early return, so an outside change lands even when the look is equal.
    if (note_->toPlainText() != note) note_->setPlainText(note);
    // `drawn_` forces the first draw, because a look equal to the default `shown_` would otherwise
    // never be drawn.
    if (drawn_ && look == shown_) return;
    // The previous look is kept so the coach parts can be compared after `shown_` is overwritten.
    const auto before = shown_;
    const bool first = !drawn_;
    drawn_ = true;
    shown_ = look;

    for (std::size_t i = 0; i < chips_.size(); ++i) {
        auto* chip = static_cast<StuckReasonChip*>(chips_[i]);
        // Expects `look.chips` to hold at least one entry per chip, in the same order as the
        // chips.
        chip->setSelected(look.chips[i].selected);
        chip->setEnabled(look.chipsEnabled);
    }
    // A disabled note is both read-only and disabled.
    note_->setReadOnly(!look.noteEnabled);
    note_->setEnabled(look.noteEnabled);
    // The ask pill is hidden when the look has no title. It keeps its previous text while hidden.
    ask_->setVisible(look.ask.has_value());
    if (look.ask) ask_->setText(QString::fromStdString(*look.ask));
    ask_->setEnabled(look.askEnabled);

    // The coach box is rebuilt rather than edited, but only on the first draw or when the coach,
    // move or offline values change, so other updates leave it in place.
    if (first || look.coach != before.coach || look.move != before.move || look.offline != before.offline) {
        // The old box is removed before any new one is made. When the coach is none, no box is
        // left.
        delete coach_;
        coach_ = nullptr;
        if (look.coach != SessionPlateLook::StuckCard::Coach::none) {
            coach_ = new StuckSoftBox(this);
            coach_->setObjectName("stuckCoachBox");
            auto* box = new QVBoxLayout(coach_);
            box->setContentsMargins(8, 8, 8, 8);
            box->setSpacing(6);
            auto* head = new QHBoxLayout;
            // The head is spaced 8 while thinking and 6 when showing a move.
            head->setSpacing(look.coach == SessionPlateLook::StuckCard::Coach::thinking ? 8 : 6);
            head->addWidget(PlateParts::symbol("sparkles", 12, Palette::Color::accentInk, coach_));
            if (look.coach == SessionPlateLook::StuckCard::Coach::thinking) {
                head->addWidget(PlateParts::label("Finding your next move\u2026", Type::Role::body, Palette::Color::text3, coach_));
            } else {
                auto* title = PlateParts::label("Your move", Type::Role::body, Palette::Color::text3, coach_, false);
                title->setRole(Type::Role::body, Type::Weight::medium);
                head->addWidget(title);
            }
            head->addStretch(1);
            box->addLayout(head);
            // The move text, its clarifying question and the offline line appear only when the
            // look carries a move. A thinking coach without a move shows only the head.
            if (look.move) {
                auto* text = PlateParts::label(look.move->nextAction, Type::Role::body, Palette::Color::text, coach_);
                text->setObjectName("stuckMoveText");
                box->addWidget(text);
                if (look.move->clarifyingQuestion) box->addWidget(PlateParts::label(*look.move->clarifyingQuestion, Type::Role::body, Palette::Color::text3, coach_));
                if (look.offline) box->addWidget(PlateParts::label("Coach is offline: a rules-based nudge.", Type::Role::body, Palette::Color::text3, coach_));
            }
            // Under the note and the ask: after the head (4 items), the chips and the note.
            column_->insertWidget(column_->indexOf(error_), coach_);
        }
    }
    // The text is cleared as well as hidden, so a stale error never shows when the label is made
    // visible again later.
    error_->setText(look.error ? QString::fromStdString(*look.error) : QString());
    error_->setVisible(look.error.has_value());
    action_->setText(QString::fromStdString(look.action));
    action_->setAccessibleName(QString::fromStdString(look.action));
    action_->setEnabled(look.actionEnabled);
    // Follows the ask pill's current text, whether it was just set or kept from an earlier look.
    ask_->setAccessibleName(ask_->text());
}
