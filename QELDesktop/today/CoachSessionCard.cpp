/*
 * Shows the live session on the coach panel: a status strip with a ticking clock, then either the
 * stuck flow or the current step, controls and optional details. compute() turns the active
 * session, the StuckFlow state and PanelModel into a Shown value. refresh() rebuilds the body
 * widget only when that value differs from the last one drawn, and tick() updates just the clock
 * each second. Model and stuck changes go through scheduleRefresh, which queues one refresh per
 * burst. CoachSessionSlot follows the model's active session, creating the card, updating it or
 * deleting it later.
 */
#include "today/CoachSessionCard.h"

#include "coach_panel/InstrumentButton.h"
#include "kit/DisclosureRow.h"
#include "kit/FactLine.h"
#include "kit/FlowRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/MoveDoneButton.h"
#include "kit/PillButton.h"
#include "kit/StatusBadge.h"
#include "shaping/views/FixedDigitsLine.h"
#include "today/StuckPill.h"

#include <QFrame>
#include <algorithm>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString coachCardText(const std::string& text) { return QString::fromStdString(text); }

// Every card label uses plain text format, so markup-like characters in session text show as
// written.
KitLabel* coachCardLabel(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent, bool wrap = true)
{
    auto* label = new KitLabel(coachCardText(text), Type::Role::body, ink, parent);
    label->setBaseSize(points, weight);
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The secondary style and any value outside the switch both fall through to the secondary pill
// style.
PillButton::Style coachCardStyle(SessionPlateLook::PillStyle style)
{
    switch (style) {
        case SessionPlateLook::PillStyle::primary: return PillButton::Style::primary;
        case SessionPlateLook::PillStyle::ghost: return PillButton::Style::ghost;
        case SessionPlateLook::PillStyle::secondary: break;
    }
    return PillButton::Style::secondary;
}

} // namespace

CoachSessionCard::CoachSessionCard(PanelModel& model, SessionView::Active active, std::shared_ptr<StuckFlow> stuck, Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), active_(std::move(active)), stuck_(std::move(stuck)), inputs_(std::move(inputs))
{
    setObjectName("coachSessionCard");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    note_ = new QPlainTextEdit;
    note_->setObjectName("coachStuckNote");
    note_->setAccessibleName(QString::fromUtf8(CoachSessionLook::kNotePrompt));
    note_->setPlaceholderText(QString::fromUtf8(CoachSessionLook::kNotePrompt));
    note_->setFrameShape(QFrame::NoFrame);
    note_->setTabChangesFocus(true);
    // The check is needed because refresh writes the stuck note back into the editor. That write
    // fires textChanged again, and the comparison keeps it from being pushed back into setNote.
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = note_->toPlainText().toStdString();
        if (text != stuck_->state().note) stuck_->setNote(text);
    });

    clock_ = new QTimer(this); // a member: stops with the card
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, [this] { tick(); });

    // Both sources only schedule a refresh, so several changes in one pass of the event loop cost
    // one rebuild.
    modelChanged_ = model_.changed.subscribe([this] { scheduleRefresh(); });
    stuckChanged_ = stuck_->onChange([this] { scheduleRefresh(); });
    // The first drawing is immediate, so the card has its layout before it is shown.
    refresh();
}

CoachSessionCard::~CoachSessionCard()
{
    // While the editor sits in body_, Qt deletes it along with body_. Only an editor with no
    // parent, before its first stuck drawing or between rebuilds, is deleted here.
    if (note_ && !note_->parent()) delete note_;
}

void CoachSessionCard::setActive(SessionView::Active active)
{
    // Like every other change, the redraw waits for the queued refresh.
    active_ = std::move(active);
    scheduleRefresh();
}

void CoachSessionCard::toggleDetails()
{
    showingMore_ = !showingMore_;
    scheduleRefresh();
}

void CoachSessionCard::flush()
{
    // Clearing pending_ first makes any refresh already queued return without redrawing.
    pending_ = false;
    refresh();
}

void CoachSessionCard::scheduleRefresh()
{
    // A burst of changes redraws once, and a click never deletes its own button.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // flush may already have run the refresh; then this queued call does nothing.
        if (!pending_) return;
        pending_ = false;
        refresh();
    }, Qt::QueuedConnection);
}

CoachSessionCard::Shown CoachSessionCard::compute() const
{
    Shown s;
    const WallTime now = inputs_.now();
    s.stuckCard = CoachSessionLook::showsStuck(active_.state);
    s.strip = CoachSessionLook::strip(active_, now);
    s.strip.reading.clear(); // the clock redraws on its own
    s.strip.word.reset();
    // Fixing the reading, word and ink keeps Shown equal from one second to the next. Only tick
    // updates them, and refresh does not rebuild the body every second.
    s.strip.readingInk = Palette::Color::text2;
    // In the stuck state the step, controls and details stay default, so a rebuild shows only the
    // strip and the stuck card.
    if (s.stuckCard) {
        s.stuck = CoachSessionLook::stuck(*stuck_, active_);
        return s;
    }
    s.step = SessionPlateLook::stepLine(active_, model_.completingMove(), model_.moveNotice());
    s.controls = CoachSessionLook::controls(active_.state);
    s.showingMore = showingMore_;
    // An unset witnessOn counts as off.
    if (showingMore_) s.details = CoachSessionLook::details(active_, inputs_.witnessOn && inputs_.witnessOn(), model_.workspaceLive());
    return s;
}

void CoachSessionCard::refresh()
{
    const Shown next = compute();
    const QString note = QString::fromStdString(stuck_->state().note);
    // The editor follows the stuck note on every refresh, even when nothing is rebuilt. The
    // comparison keeps the text and caret from being reset when they already match.
    if (note_->toPlainText() != note) note_->setPlainText(note);
    // drawn_ forces the first build, since a default Shown may equal the first computed one.
    if (!drawn_ || next != shown_) {
        shown_ = next;
        drawn_ = true;
        rebuild();
    }
    // Runs after any rebuild so the new reading_ label shows the current time at once.
    tick();
    // The timer runs only while the strip says it ticks. Start is skipped when the timer is
    // already running, so its one-second phase is not reset.
    if (shown_.strip.ticks && !clock_->isActive()) clock_->start();
    if (!shown_.strip.ticks) clock_->stop();
}

void CoachSessionCard::tick()
{
    // Nothing to update before the first rebuild creates the clock labels.
    if (!reading_) return;
    const auto strip = CoachSessionLook::strip(active_, inputs_.now());
    reading_->setText(coachCardText(strip.reading));
    reading_->setInk(strip.readingInk);
    word_->setVisible(strip.word.has_value());
    if (strip.word) word_->setText(coachCardText(*strip.word));
}

void CoachSessionCard::rebuild()
{
    // The column made in the constructor; each drawing appends a fresh body_ to it.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // In stuck mode the editor sits in body_. It must leave before body_ is deleted, or it would
    // be destroyed with it.
    if (note_->parent()) {
        note_->hide();
        note_->setParent(nullptr); // kept, with its text and caret, for the next drawing
    }
    // Drawings run from the queue (or flush), never inside a click of this card.
    delete body_;
    // Every widget below is created anew for each drawing, and reading_ and word_ are reassigned
    // to the new ones.
    body_ = new QWidget(this);
    layout->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The strip: badge, clock, room.
    auto* strip = new QHBoxLayout;
    strip->setSpacing(8);
    strip->addWidget(new StatusBadge(coachCardText(shown_.strip.badge.label), shown_.strip.badge.color, body_), 0, Qt::AlignBaseline);
    auto* clock = new QHBoxLayout;
    clock->setSpacing(4);
    // Digits in equal cells: the strip does not shift as the seconds change.
    reading_ = new FixedDigitsLine(13, Palette::Color::text2, 0, Qt::AlignLeft, body_);
    reading_->setWeight(Type::Weight::semibold);
    reading_->setObjectName("coachSessionClock");
    // Empty until tick fills it, and hidden when the strip has no word.
    word_ = coachCardLabel("", 12, Type::Weight::regular, Palette::Color::text3, body_, false);
    clock->addWidget(reading_, 0, Qt::AlignBaseline);
    clock->addWidget(word_, 0, Qt::AlignBaseline);
    strip->addLayout(clock);
    strip->addStretch(1);
    column->addLayout(strip);

    // The stuck card replaces the step, controls and details entirely.
    if (shown_.stuckCard) {
        buildStuck(column);
        return;
    }
    buildStep(column);
    buildControls(column);
    // The disclosure row only flips showingMore_; the details appear on the next queued rebuild.
    column->addWidget(new DisclosureRow(QString::fromUtf8(CoachSessionLook::kDetailsTitle), std::nullopt, shown_.showingMore, [this] { toggleDetails(); }, body_));
    if (shown_.showingMore) buildDetails(column);
}

void CoachSessionCard::buildStep(QVBoxLayout* column)
{
    const auto& step = shown_.step;
    // Nothing is drawn when there is neither a step nor a notice.
    if (step.kind == SessionPlateLook::StepLine::Kind::none && !step.notice) return;
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    if (step.kind == SessionPlateLook::StepLine::Kind::standing) {
        block->addWidget(coachCardLabel(*step.label, 13, Type::Weight::medium, Palette::Color::text3, body_));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* text = coachCardLabel(step.text, 15, Type::Weight::semibold, Palette::Color::text, body_);
        text->setObjectName("coachSessionStep");
        row->addWidget(text, 1, Qt::AlignBaseline);
        row->addSpacing(8);
        // The standing move is copied into the lambda, since shown_ is replaced on the next
        // rebuild.
        auto* done = new MoveDoneButton([this, standing = *step.standing] { model_.completeMove(standing); }, body_);
        done->setBusy(step.busy);
        row->addWidget(done, 0, Qt::AlignTop);
        block->addLayout(row);
    } else if (step.kind == SessionPlateLook::StepLine::Kind::empty) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(coachCardLabel(step.text, 13, Type::Weight::regular, Palette::Color::text3, body_), 1, Qt::AlignBaseline);
        row->addSpacing(8);
        // The Next step choice appears only when the step line offers one.
        if (step.nextStep) row->addWidget(QuietChoice::make(QStringLiteral("Next step"), false, [this] { model_.askForNextMove(); }, body_), 0);
        block->addLayout(row);
    }
    if (step.notice) block->addWidget(coachCardLabel(*step.notice, 12, Type::Weight::regular, Palette::Color::text3, body_));
    column->addLayout(block);
}

void CoachSessionCard::buildControls(QVBoxLayout* column)
{
    const auto& c = shown_.controls;
    // Quick pills and finish come first; the phone line shows only when neither is present.
    if (!c.quick.empty() || c.finish) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const auto& control : c.quick) {
            auto* pill = new PillButton(coachCardText(control.label), coachCardStyle(control.style),
                [this, which = control.control] {
                    // An unset handler leaves the pill inert.
                    if (model_.actions.sessionControl) model_.actions.sessionControl(which);
                },
                body_);
            // Quick pills are capped in width while finish gets a fixed width, so finish keeps its
            // size as the row fills.
            pill->setMaximumWidth(KitStyle::scaled(CoachSessionLook::kControlMax, this));
            row->addWidget(pill);
        }
        if (c.finish) {
            auto* finish = new PillButton(QString::fromUtf8(CoachSessionLook::kFinish), PillButton::Style::ghost, [this] {
                if (model_.actions.finishSession) model_.actions.finishSession();
            }, body_);
            finish->setFixedWidth(KitStyle::scaled(CoachSessionLook::kFinishWidth, this));
            row->addWidget(finish);
        }
        row->addStretch(1);
        column->addLayout(row);
    } else if (c.phoneLine) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(coachCardLabel(CoachSessionLook::kPhoneLine, 13, Type::Weight::regular, Palette::Color::text3, body_, false));
        row->addStretch(1);
        column->addLayout(row);
    }
}

void CoachSessionCard::buildDetails(QVBoxLayout* column)
{
    const auto& d = shown_.details;
    auto* block = new QVBoxLayout;
    block->setSpacing(8);
    auto* rule = new QFrame(body_);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, KitStyle::color(Palette::Color::onSessionHair, this));
    rule->setPalette(palette);
    block->addWidget(rule);
    // Each detail line is optional; with none set, only the rule is drawn.
    if (d.doneWhen) block->addWidget(new FactLine(QStringLiteral("Done when"), coachCardText(*d.doneWhen), body_, 76, Palette::Color::text2));
    if (d.witnessLine) block->addWidget(coachCardLabel(*d.witnessLine, 12, Type::Weight::regular, Palette::Color::witnessInk, body_, false));
    if (d.contextLine) block->addWidget(coachCardLabel(*d.contextLine, 13, Type::Weight::regular, Palette::Color::text3, body_, false));
    column->addLayout(block);
}

void CoachSessionCard::buildStuck(QVBoxLayout* column)
{
    const auto& s = shown_.stuck;
    auto* card = new QVBoxLayout;
    card->setSpacing(8);
    card->addWidget(coachCardLabel(CoachSessionLook::kQuestion, 13, Type::Weight::semibold, Palette::Color::text, body_));

    // Reattaches the surviving editor, so typed text and caret position carry across rebuilds.
    note_->setParent(body_);
    note_->setFont(KitStyle::font(KitStyle::scaled(13, this), Type::Weight::regular));
    const QFontMetrics metrics(note_->font());
    // With a line spacing of 17 pixels this gives 62.
    note_->setFixedHeight(metrics.lineSpacing() * 2 + 28); // two lines inside 8 points of padding and the frame
    note_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 6px; padding: 8px; color: %3; }")
                             .arg(KitStyle::color(Palette::Color::onSessionInk, this, 0.08).name(QColor::HexArgb),
                                 KitStyle::color(Palette::Color::onSessionHair, this).name(QColor::HexArgb),
                                 KitStyle::color(Palette::Color::text, this).name()));
    // When the note is off, typing is blocked and the editor is greyed, but its text stays.
    note_->setReadOnly(!s.noteEnabled);
    note_->setEnabled(s.noteEnabled);
    note_->show();
    card->addWidget(note_);

    auto* pills = new QWidget(body_);
    pills->setObjectName("coachStuckPills");
    auto* flow = new FlowRow(6, 6, pills);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& pill : s.pills)
        flow->addWidget(new StuckPill(pill.reason, pill.on, !s.pillsEnabled, [this, reason = pill.reason] { stuck_->pick(reason, active_); }, pills));
    card->addWidget(pills);

    // Thinking shows a placeholder line, and a move is shown only when the look also supplies one.
    if (s.coach == CoachSessionLook::Stuck::Coach::thinking) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(coachCardLabel("\u2726", 12, Type::Weight::regular, Palette::Color::accentInk, body_, false));
        row->addWidget(coachCardLabel(CoachSessionLook::kThinking, 13, Type::Weight::regular, Palette::Color::text3, body_));
        row->addStretch(1);
        card->addLayout(row);
    } else if (s.coach == CoachSessionLook::Stuck::Coach::move && s.move) {
        auto* move = new QVBoxLayout;
        move->setSpacing(4);
        move->addWidget(coachCardLabel(CoachSessionLook::kYourMove, 13, Type::Weight::medium, Palette::Color::text3, body_));
        auto* next = coachCardLabel(s.move->nextAction, 13, Type::Weight::regular, Palette::Color::text, body_);
        next->setObjectName("coachStuckMove");
        move->addWidget(next);
        if (s.move->clarifyingQuestion) move->addWidget(coachCardLabel(*s.move->clarifyingQuestion, 13, Type::Weight::regular, Palette::Color::text3, body_));
        if (s.offline) move->addWidget(coachCardLabel(CoachSessionLook::kOffline, 13, Type::Weight::regular, Palette::Color::text3, body_));
        card->addLayout(move);
    }
    if (s.error) card->addWidget(coachCardLabel(*s.error, 12, Type::Weight::regular, Palette::Color::dangerInk, body_));

    // The two buttons side by side while they fit; at large text sizes the
    // ask goes under the action instead of either title being cut. Their
    // titles are the flow's few short ones, narrower than the 190 and 150
    // point bounds at every text size, so no bound is set: one fixed here,
    // before the card knows its text size, would cut them.
    auto* buttonBox = new QWidget(body_);
    buttonBox->setObjectName("coachStuckButtons");
    auto* buttons = new FlowRow(8, 8, buttonBox);
    // The action button is always present and only its enabled state varies. The ask button exists
    // only when the look gives it a title.
    auto* action = new PillButton(coachCardText(s.action), PillButton::Style::primary, [this] { stuck_->take(active_, model_.actions); }, buttonBox);
    action->setEnabled(s.actionEnabled);
    buttons->addWidget(action);
    if (s.ask) {
        auto* ask = new PillButton(coachCardText(*s.ask), PillButton::Style::ghost, [this] { stuck_->ask(std::nullopt, active_, model_.actions); }, buttonBox);
        ask->setEnabled(s.askEnabled);
        buttons->addWidget(ask);
    }
    card->addWidget(buttonBox);
    column->addLayout(card);
}

// ---------------------------------------------------------------- the slot

CoachSessionSlot::CoachSessionSlot(PanelModel& model, CoachSessionCard::Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs))
{
    setObjectName("coachSessionSlot");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    modelChanged_ = model_.changed.subscribe([this] { follow(); });
    follow();
}

void CoachSessionSlot::follow()
{
    // Driven only by the model: no active session removes the card, a first one creates it, and
    // later ones update it.
    const auto& active = model_.status().session.active;
    if (!active) {
        if (card_) {
            card_->hide();
            card_->deleteLater(); // a click of the card may be on the stack
        }
        // card_ is cleared at once, so the next active session creates a new card instead of
        // reusing the one being deleted.
        card_ = nullptr;
        setVisible(false);
        return;
    }
    if (!card_) {
        // The new card starts from the current active session and the model's shared stuck flow.
        card_ = new CoachSessionCard(model_, *active, model_.stuck, inputs_, this);
        layout()->addWidget(card_);
        setVisible(true);
        return;
    }
    // The old id is read from the card before setActive replaces it, so the stuck flow learns of a
    // new session before the card takes it.
    if (CoachSessionLook::sessionChanged(card_->active().sessionId, active->sessionId)) model_.stuck->sessionChanged();
    card_->setActive(*active);
}
