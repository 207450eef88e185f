/*
 * Lays out the first commit screen: a card with its actions and, when wide, a column of margin
 * notes beside it, or, when narrow, a glossary below it. arrange picks the mode from width and
 * text factor, and place measures or applies the geometry; relayout runs on resize, show, layout
 * requests and look changes. Once shown and active, begin queues one step per row and one for the
 * hint; each step reveals the next note and briefly highlights its row on the card. Row positions
 * come from FieldRowFrames::read, refreshed on a zero-delay timer whenever a watched widget moves,
 * and they place both the notes and the highlights.
 */
#include "onboarding/screens/FirstCommitLayout.h"

#include "kit/KitStyle.h"
#include "onboarding/screens/MarginNotes.h"
#include "platform/MainQueue.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr int kCommitRevealMs = 280;
constexpr double kCommitHighlightRadius = 4;

// Fades between hidden (transparent and disabled) and shown.
class CommitFade {
public:
    explicit CommitFade(QWidget* owner)
        : owner_(owner)
        , animation_(new QVariantAnimation(owner))
    {
        animation_->setDuration(kCommitRevealMs);
        animation_->setEasingCurve(QEasingCurve::OutQuad);
        // Each animated value becomes the opacity and repaints the owner; the animation is a child
        // of the owner.
        QObject::connect(animation_, &QVariantAnimation::valueChanged, owner, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            owner_->update();
        });
    }

    double opacity() const { return opacity_; }

    void set(bool shown, bool animate)
    {
        const double target = shown ? 1.0 : 0.0;
        // Already heading to the same target: left running, so repeated calls don't restart the
        // fade.
        if (animation_->state() == QAbstractAnimation::Running && animation_->endValue().toDouble() == target) return;
        animation_->stop();
        // No animation wanted, or nothing to move: jump straight to the target.
        if (!animate || opacity_ == target) {
            opacity_ = target;
            owner_->update();
            return;
        }
        // Starts from the current opacity, so a fade reversed midway carries on from where it
        // stands.
        animation_->setStartValue(opacity_);
        animation_->setEndValue(target);
        animation_->start();
    }

private:
    QWidget* owner_;
    QVariantAnimation* animation_;
    double opacity_ = 0;
};

// A note or the hint: wrapped text at its ideal height, drawn at the
// opacity of its reveal.
class CommitNote final : public QWidget {
public:
    CommitNote(const QString& text, Type::Role role, Palette::Color ink, QWidget* parent)
        : QWidget(parent)
        , text_(text)
        , role_(role)
        , ink_(ink)
        , fade_(this)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Disabled until revealed.
        setEnabled(false);
    }

    void reveal(bool shown, bool animate)
    {
        setEnabled(shown);
        fade_.set(shown, animate);
    }
    double opacity() const { return fade_.opacity(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QFont f = font_();
        const auto lines = KitStyle::wrap(text_, f, std::max(1, width));
        // Height is line spacing times the wrapped lines, at least one, rounded up; e.g. 3 lines
        // at 17.5 give ceil(52.5) = 53.
        return static_cast<int>(std::ceil(QFontMetricsF(f).lineSpacing() * std::max<qsizetype>(1, lines.size())));
    }
    QSize sizeHint() const override
    {
        const QFont f = font_();
        // The natural width is the whole text on one line.
        const int width = static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(text_)));
        return {width, heightForWidth(width)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (fade_.opacity() <= 0) return;
        QPainter painter(this);
        painter.setOpacity(fade_.opacity());
        const QFont f = font_();
        painter.setFont(f);
        painter.setPen(KitStyle::color(ink_, this));
        const QFontMetricsF metrics(f);
        // Same wrap as heightForWidth, so the painted lines fill exactly the height asked for; the
        // first baseline sits at the ascent.
        double y = metrics.ascent();
        for (const auto& line : KitStyle::wrap(text_, f, std::max(1, width()))) {
            painter.drawText(QPointF(0, y), line);
            y += metrics.lineSpacing();
        }
    }

private:
    QFont font_() const { return KitStyle::font(role_, this, Type::Weight::regular, 0); }

    QString text_;
    Type::Role role_;
    Palette::Color ink_;
    CommitFade fade_;
};

// The soft highlight lying exactly behind one card row.
class CommitHighlight final : public QWidget {
public:
    explicit CommitHighlight(QWidget* card)
        : QWidget(card)
        , fade_(this)
    {
        // A child of the card, lowered behind its rows, that lets clicks through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void light(bool on, bool animate) { fade_.set(on, animate); }
    double opacity() const { return fade_.opacity(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (fade_.opacity() <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(fade_.opacity());
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), kCommitHighlightRadius), KitStyle::color(Palette::Color::accentSoft, this));
    }

private:
    CommitFade fade_;
};

int commitHeightFor(const QWidget* widget, int width)
{
    // Widgets with height for width are measured at the given width; others give their sizeHint
    // height.
    if (!widget) return 0;
    if (widget->hasHeightForWidth()) return widget->heightForWidth(width);
    return widget->sizeHint().height();
}

} // namespace

FirstCommitLayout::Arrangement FirstCommitLayout::arrange(std::size_t rows, int cards, double width, double factor)
{
    Arrangement a;
    a.gap = Type::scaled(32, factor);
    a.notesColumn = Type::scaled(280, factor);
    a.stackMax = Type::scaled(720, factor);
    // Two columns need rows, exactly one card and at least 872 scaled points; e.g. at factor 1 and
    // width 900 the card column is min(900 − 32 − 280, 680) = 588.
    a.twoColumns = rows > 0 && cards == 1 && width >= Type::scaled(872, factor);
    a.cardColumn = std::min(static_cast<int>(std::floor(width)) - a.gap - a.notesColumn, Type::scaled(680, factor));
    return a;
}

FirstCommitLayout::FirstCommitLayout(Fields fields, QWidget* card, QWidget* actions, MainQueue& queue, QWidget* parent)
    : QWidget(parent)
    , fields_(std::move(fields))
    , queue_(queue)
    , cardHost_(new QWidget(this))
    , card_(card)
    , actions_(actions)
    , notes_(new MarginNotes(kNotesGap, queue, this))
    , hint_(new CommitNote(fields_.hint, Type::Role::callout, Palette::Color::text3, this))
{
    cardHost_->setObjectName(QStringLiteral("firstrun.commit.card"));
    auto* hostColumn = new QVBoxLayout(cardHost_);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    if (card_) {
        hostColumn->addWidget(card_);
        // The card's own layout requests and moves are watched through eventFilter.
        card_->installEventFilter(this);
    }
    if (actions_) actions_->setParent(this);
    hint_->setObjectName(QStringLiteral("firstrun.commit.hint"));

    for (const auto& row : fields_.rows) {
        // A repeated label keeps the first row's note and highlight only.
        if (noteByLabel_.count(row.label)) continue;
        auto* note = new CommitNote(row.meaning, Type::Role::body, Palette::Color::text2, notes_);
        note->setObjectName(QStringLiteral("firstrun.commit.note.") + row.label);
        note->setAccessibleName(row.label + QStringLiteral(". ") + row.meaning);
        note->hide();
        noteByLabel_[row.label] = note;
        if (card_) {
            auto* highlight = new CommitHighlight(card_);
            highlight->setObjectName(QStringLiteral("firstrun.commit.row.") + row.label);
            highlight->hide();
            highlightByLabel_[row.label] = highlight;
        }
    }
    // The glossary starts transparent and disabled; syncReveal fades it in while active.
    if (!fields_.rows.empty()) {
        glossary_ = new FieldGlossary(fields_.rows, fields_.hint, this);
        glossary_->setObjectName(QStringLiteral("firstrun.commit.glossary"));
        glossaryFade_ = new QGraphicsOpacityEffect(glossary_);
        glossaryFade_->setOpacity(0);
        glossary_->setGraphicsEffect(glossaryFade_);
        glossary_->setEnabled(false);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Stage 0 at construction: no note or hint is revealed.
    syncReveal(false);
}

// The timers go first (declared last): nothing they would run outlives
// this.
FirstCommitLayout::~FirstCommitLayout() = default;

bool FirstCommitLayout::twoColumns() const
{
    return arrange(fields_.rows.size(), fields_.cards, width(), KitStyle::textFactor(this)).twoColumns;
}

bool FirstCommitLayout::arrived(const QString& label) const
{
    // Row i arrives at stage i + 1; an unknown label never does.
    for (std::size_t i = 0; i < fields_.rows.size(); ++i)
        if (fields_.rows[i].label == label) return static_cast<int>(i) < stage_;
    return false;
}

int FirstCommitLayout::place(int width, bool apply) const
{
    const auto a = arrange(fields_.rows.size(), fields_.cards, width, KitStyle::textFactor(this));
    if (a.twoColumns) {
        const int total = a.cardColumn + a.gap + a.notesColumn;
        // Both columns are centred together; e.g. width 1000 at factor 1 gives a card column of
        // 680, a total of 992 and x0 = 4.
        const int x0 = std::max(0, (width - total) / 2);
        const int cardHeight = commitHeightFor(cardHost_, a.cardColumn);
        const int actionsTop = cardHeight + kColumnSpacing;
        const int actionsHeight = commitHeightFor(actions_, a.cardColumn);
        const int notesX = x0 + a.cardColumn + a.gap;
        const int notesHeight = notes_->heightForWidth(a.notesColumn);
        const int hintTop = notesHeight + kHintSpacing;
        const int hintHeight = commitHeightFor(hint_, a.notesColumn);
        if (apply) {
            cardHost_->setGeometry(x0, 0, a.cardColumn, cardHeight);
            if (actions_) actions_->setGeometry(x0, actionsTop, a.cardColumn, actionsHeight);
            notes_->setGeometry(notesX, 0, a.notesColumn, notesHeight);
            hint_->setGeometry(notesX, hintTop, a.notesColumn, hintHeight);
        }
        // The taller of the two columns, card plus actions or notes plus hint.
        return std::max(actionsTop + actionsHeight, hintTop + hintHeight);
    }
    // Stacked: one column of at most 720 scaled points, centred, with card, glossary and actions
    // kColumnSpacing apart.
    const int column = std::min(width, a.stackMax);
    const int x0 = std::max(0, (width - column) / 2);
    int y = commitHeightFor(cardHost_, column);
    if (apply) cardHost_->setGeometry(x0, 0, column, y);
    if (glossary_) {
        const int glossaryHeight = commitHeightFor(glossary_, column);
        if (apply) glossary_->setGeometry(x0, y + kColumnSpacing, column, glossaryHeight);
        y += kColumnSpacing + glossaryHeight;
    }
    if (actions_) {
        const int actionsHeight = commitHeightFor(actions_, column);
        if (apply) actions_->setGeometry(x0, y + kColumnSpacing, column, actionsHeight);
        y += kColumnSpacing + actionsHeight;
    }
    return y;
}

// Measures without moving anything.
int FirstCommitLayout::heightForWidth(int width) const { return place(width, false); }

QSize FirstCommitLayout::sizeHint() const
{
    const int width = Type::scaled(872, KitStyle::textFactor(this));
    return {width, heightForWidth(width)};
}

void FirstCommitLayout::relayout()
{
    const bool two = twoColumns();
    // Notes and hint show only in two columns, the glossary only when stacked.
    notes_->setVisible(two);
    hint_->setVisible(two);
    if (glossary_) glossary_->setVisible(!two);
    place(width(), true);
    syncHighlights(false);
    if (two) scheduleFrames();
}

void FirstCommitLayout::resizeEvent(QResizeEvent*) { relayout(); }

void FirstCommitLayout::showEvent(QShowEvent*)
{
    relayout();
    // The reveal is started once, on the first show.
    if (shownOnce_) return;
    shownOnce_ = true;
    begin(active_);
}

bool FirstCommitLayout::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == KitStyle::lookChangedEvent()) {
        updateGeometry();
        relayout();
    }
    return QWidget::event(event);
}

void FirstCommitLayout::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    // Under reduce motion the change is not animated; before the first show the reveal waits for
    // showEvent.
    syncReveal(!KitStyle::reduceMotion(this));
    if (shownOnce_) begin(active_);
}

void FirstCommitLayout::begin(bool active)
{
    // Once started, later calls do nothing.
    if (!active || started_) return;
    started_ = true;
    // One stage past the rows reveals the hint; e.g. 3 rows give stages 1 to 4.
    const int last = static_cast<int>(fields_.rows.size()) + 1;
    if (KitStyle::reduceMotion(this)) {
        // Reduce motion jumps to the last stage: everything shown at once, with no row lit.
        stage_ = last;
        syncReveal(false);
        return;
    }
    // Held here, so a layout that goes away mid-reveal leaves nothing to run.
    for (int c = 1; c <= last; ++c) stageTimers_.push_back(queue_.after(stageAt(c), [this, c] { step(c); }));
}

void FirstCommitLayout::step(int stage)
{
    stage_ = stage;
    syncReveal(true);
    // The hint's stage lights no row.
    if (stage > static_cast<int>(fields_.rows.size())) return;
    const QString label = fields_.rows[static_cast<std::size_t>(stage - 1)].label;
    lit_ = label;
    syncHighlights(true);
    // After kLitFor the light goes out, unless a later row has taken it meanwhile.
    clearTimers_.push_back(queue_.after(kLitFor, [this, label] {
        if (lit_ != label) return; // a later row took the light
        lit_.reset();
        syncHighlights(true);
    }));
}

void FirstCommitLayout::syncReveal(bool animate)
{
    for (auto& [label, note] : noteByLabel_) static_cast<CommitNote*>(note)->reveal(arrived(label), animate);
    // The hint arrives only after every row.
    static_cast<CommitNote*>(hint_)->reveal(stage_ > static_cast<int>(fields_.rows.size()), animate);
    if (glossary_) {
        glossary_->setEnabled(active_);
        // Each call makes a new animation, parented to the glossary; without animation the opacity
        // is set directly and this one is deleted unused.
        auto* fade = new QPropertyAnimation(glossaryFade_, "opacity", glossary_);
        fade->setDuration(animate ? kCommitRevealMs : 0);
        fade->setEasingCurve(QEasingCurve::OutQuad);
        fade->setEndValue(active_ ? 1.0 : 0.0);
        if (animate) {
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            glossaryFade_->setOpacity(active_ ? 1.0 : 0.0);
            delete fade;
        }
    }
}

void FirstCommitLayout::syncHighlights(bool animate)
{
    const bool two = twoColumns();
    const bool still = KitStyle::reduceMotion(this);
    for (auto& [label, widget] : highlightByLabel_) {
        auto* highlight = static_cast<CommitHighlight*>(widget);
        const auto frame = rowFrames_.find(label);
        // Lit only in two columns and once the card has reported a frame for the row.
        const bool placed = two && frame != rowFrames_.end();
        highlight->setVisible(placed);
        if (!placed) continue;
        highlight->setGeometry(frame->second.toAlignedRect());
        // Lowered to stay behind the card's own children.
        highlight->lower();
        highlight->light(lit_ == label, animate && !still);
    }
}

void FirstCommitLayout::scheduleFrames()
{
    // At most one refresh per turn of the event loop, however many events arrive.
    if (framesDue_) return;
    framesDue_ = true;
    // Coalesces the bursts of moves a relayout of the card makes; the
    // timer has this as its context, so it ends with the layout.
    QTimer::singleShot(0, this, [this] {
        framesDue_ = false;
        refreshFrames();
    });
}

bool FirstCommitLayout::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        if (twoColumns()) scheduleFrames();
        // A layout request from the card changes its height, so the geometry is asked for again
        // and relayout runs on the next turn, after the card has settled.
        if (watched == card_ && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            QTimer::singleShot(0, this, [this] { relayout(); });
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void FirstCommitLayout::refreshFrames()
{
    if (!card_ || !twoColumns()) return;
    // Watch each marked row and the widgets between it and the card: any of
    // them moving moves the row.
    for (auto* row : card_->findChildren<QWidget*>()) {
        if (FieldRowFrames::labelOf(row).isEmpty()) continue;
        // The filters go on every marked row and on each widget up to the card, but not on the
        // card itself, which has its own filter.
        for (QWidget* w = row; w && w != card_; w = w->parentWidget()) w->installEventFilter(this);
    }
    auto frames = FieldRowFrames::read(card_);
    // Unchanged frames redo nothing, so the moves that syncNotes makes come to rest after one more
    // read.
    if (frames == rowFrames_) return;
    rowFrames_ = std::move(frames);
    syncNotes();
}

void FirstCommitLayout::syncNotes()
{
    std::vector<QWidget*> shown;
    std::vector<std::optional<double>> targets;
    for (const auto& row : fields_.rows) {
        const auto frame = rowFrames_.find(row.label);
        auto* note = noteByLabel_.at(row.label);
        // Rows the card hasn't placed, and repeated labels whose note is already listed, are
        // skipped.
        if (frame == rowFrames_.end() || std::find(shown.begin(), shown.end(), note) != shown.end()) continue;
        shown.push_back(note);
        // The card's top is the notes' top: both columns start at the stack's top.
        targets.push_back(frame->second.top() + cardHost_->mapTo(this, QPoint(0, 0)).y() - notes_->y() + kNoteDrop);
    }
    notes_->setNotes(std::move(shown), std::move(targets));
    // New note targets can change the notes' height, so the layout is placed again.
    place(width(), true);
    syncHighlights(false);
    updateGeometry();
}
