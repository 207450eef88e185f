#include "interventions/InterventionCard.h"

#include "coach_panel/FitRow.h"
#include "coach_panel/InstrumentButton.h"
#include "coach_panel/LockupGlyph.h"
#include "interventions/FloatingSurface.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "onboarding/screens/ThinkingDots.h"
#include "onboarding/screens/ThinkingLine.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

using namespace InterventionCardPresenter;

namespace {

// kOuter is bare margin around the painted surface and kInner is padding inside it, so the
// layout's margins are 34 on each side.
constexpr int kOuter = 18;
constexpr int kInner = 16;
constexpr int kGlyph = 28;
// Passed with the phrases to each ThinkingLine.
constexpr double kThinkingEvery = 2.4;
constexpr int kFadeMs = 180;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Falls back to 13 for a value outside the enum.
double points(TextSize size)
{
    switch (size) {
    case TextSize::first: return 15;
    case TextSize::body: return 13;
    case TextSize::small: return 12;
    }
    return 13;
}

KitLabel* label(const Line& line, QWidget* parent = nullptr)
{
    auto* label = new KitLabel(q(line.text), Type::Role::body, line.ink, parent);
    label->setBaseSize(points(line.size), line.semibold ? Type::Weight::semibold : Type::Weight::regular);
    label->setWordWrap(true);
    // Without its own accessible label, the line is read as its visible text.
    label->setAccessibleName(q(line.accessibleLabel.empty() ? line.text : line.accessibleLabel));
    return label;
}

// Stand-ins until the coach panel hands in its own.
QWidget* standInComposer(const QString& placeholder)
{
    auto* composer = label({placeholder.toStdString(), TextSize::body, Palette::Color::text3, false, {}});
    composer->setObjectName(QStringLiteral("composer"));
    return composer;
}

QWidget* standInListening(bool blind, std::function<void()> stop)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("listening"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label({blind ? "Recording. The words land when you stop." : "Listening…", TextSize::small,
                          Palette::Color::text3, false, {}}),
                   1);
    row->addWidget(InstrumentButton::make(QStringLiteral("Stop"), InstrumentButton::Style::secondary, std::move(stop)));
    return panel;
}

} // namespace

// rebuild runs directly here, so the card has content and a reported size as soon as it is
// constructed. Later model changes go through scheduleRebuild.
InterventionCard::InterventionCard(InterventionCardModel& model, double width, std::function<void(QSize)> onResize,
                                   Parts parts, bool translucent, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , width_(width)
    , onResize_(std::move(onResize))
    , parts_(std::move(parts))
    , translucent_(translucent)
    , fade_(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("interventionCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    fade_->setOpacity(1.0);
    setGraphicsEffect(fade_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kOuter + kInner, kOuter + kInner, kOuter + kInner, kOuter + kInner);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    modelSubscription_ = model_.onChanged([this] { scheduleRebuild(); });
    rebuild();
}

void InterventionCard::scheduleRebuild()
{
    // Several change notices before the event loop runs give a single rebuild, which clears
    // pending_ before it starts.
    if (pending_) return;
    pending_ = true;
    // Queued, so the rebuild runs after the current notification has returned to the event loop,
    // not inside it.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void InterventionCard::setCardWidth(double width)
{
    // An equal width does nothing; a new width rebuilds at once rather than being queued.
    if (width_ == width) return;
    width_ = width;
    rebuild();
}

void InterventionCard::setShown(bool shown)
{
    // Setting the same state again starts no animation.
    if (shown_ == shown) return;
    shown_ = shown;
    const double target = shown ? 1.0 : 0.0;
    if (KitStyle::reduceMotion(this)) {
        fade_->setOpacity(target);
        return;
    }
    // No start value is set, so the fade runs from the current opacity. DeleteWhenStopped frees
    // the animation when it ends.
    auto* animation = new QPropertyAnimation(fade_, "opacity", this);
    animation->setDuration(kFadeMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void InterventionCard::rebuild()
{
    pending_ = false;
    card_ = present(model_);
    delete column_;
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("cardColumn"));
    // The content width is the card width less both kInner pads, never below 0. For example 360
    // gives 328, and the whole widget is 328 + 2 × 34 = 396, the card width plus 2 × kOuter.
    const int inner = std::max(0, static_cast<int>(std::lround(width_)) - 2 * kInner);
    column_->setFixedWidth(inner);
    column_->setAccessibleName(q(card_.accessibleLabel));
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new LockupGlyph(kGlyph, column_));
    header->addStretch(1);
    if (card_.dots) header->addWidget(new ThinkingDots(column_), 0, Qt::AlignVCenter);
    column->addLayout(header);

    QWidget* section = column_;
    QVBoxLayout* sectionColumn = column;
    // The section wrapper is made only when there is a section label. Otherwise blocks go straight
    // into the column.
    if (!card_.sectionLabel.empty()) {
        // The section reads as one element that holds its children.
        section = new QWidget(column_);
        section->setObjectName(QStringLiteral("cardSection"));
        section->setAccessibleName(q(card_.sectionLabel));
        sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(12);
        column->addWidget(section);
    }
    for (const auto& block : card_.blocks) {
        QWidget* child = buildBlock(block);
        // Blocks are built without a parent and are given the section here.
        child->setParent(section);
        sectionColumn->addWidget(child);
    }
    // The old column was deleted above. It leaves the layout with it, and the new column takes its
    // place.
    layout()->addWidget(column_);
    column_->show();
    // Activating the layout and adjusting the size now makes size() reflect the new column before
    // it is compared and reported.
    layout()->activate();
    adjustSize();
    update();
    // onResize hears only real size changes.
    if (size() != reported_) {
        reported_ = size();
        if (onResize_) onResize_(reported_);
    }
}

QWidget* InterventionCard::buildBlock(const Block& block)
{
    if (const auto* line = std::get_if<Line>(&block)) return label(*line);

    if (const auto* talk = std::get_if<Conversation>(&block)) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("conversation"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const QString placeholder = QStringLiteral("Say it, or type it.");
        column->addWidget(parts_.composer ? parts_.composer(model_, placeholder) : standInComposer(placeholder));
        if (talk->listening) {
            // Stop goes to the model, which stops listening and sends.
            auto stop = [this] { model_.stopAndSend(); };
            column->addWidget(parts_.listening ? parts_.listening(talk->level, talk->blind, stop)
                                               : standInListening(talk->blind, stop));
        }
        if (talk->thinking) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            // Reasoning text, when present, is shown instead of the rotating phrases.
            if (!talk->reasoning.empty()) {
                row->addWidget(ReasoningLine::make(q(talk->reasoning)), 0, Qt::AlignBaseline);
            } else {
                QStringList phrases;
                for (const auto& phrase : talk->phrases) phrases << q(phrase);
                row->addWidget(new ThinkingLine(phrases, kThinkingEvery), 0, Qt::AlignBaseline);
            }
            row->addStretch(1);
            column->addLayout(row);
        } else if (!talk->reply.empty()) {
            column->addWidget(label({talk->reply, TextSize::body, Palette::Color::text, false, {}}));
        }
        return box;
    }

    // A block that is neither a Line nor a Conversation is read as Buttons.
    const auto& buttons = std::get<Buttons>(block);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("buttons"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignHCenter);
    // The order is: the side-by-side row, then the stacked buttons, then the FitRow.
    if (!buttons.row.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const auto& button : buttons.row) row->addWidget(buildButton(button), 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    for (const auto& button : buttons.stack) column->addWidget(buildButton(button));
    if (!buttons.fitRow.empty()) {
        auto* rest = new FitRow(12, 8);
        for (const auto& button : buttons.fitRow) rest->addWidget(buildButton(button));
        column->addWidget(rest);
    }
    // Disabling the box disables every button in the group.
    box->setEnabled(buttons.enabled);
    return box;
}

QWidget* InterventionCard::buildButton(const Button& button)
{
    // The action is captured by value, because card_ is replaced on the next rebuild while the
    // button may still be pressed.
    auto act = [this, action = button.action] { perform(model_, action); };
    PillButton* widget = nullptr;
    if (button.look == Button::Look::quiet) {
        widget = QuietChoice::make(q(button.title), false, std::move(act));
    } else {
        // Any style other than live or accent maps to secondary.
        const auto style = button.style == Button::Style::live     ? InstrumentButton::Style::live
                           : button.style == Button::Style::accent ? InstrumentButton::Style::accent
                                                                   : InstrumentButton::Style::secondary;
        widget = InstrumentButton::make(q(button.title), style, std::move(act));
    }
    if (!button.accessibleLabel.empty()) widget->setAccessibleName(q(button.accessibleLabel));
    if (!button.help.empty()) widget->setToolTip(q(button.help));
    return widget;
}

void InterventionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface is inset by kOuter, so that margin stays unpainted here.
    const QRectF surface = QRectF(rect()).adjusted(kOuter, kOuter, -kOuter, -kOuter);
    FloatingSurface::paint(painter, surface, this, translucent_);
    const QPainterPath shape = KitStyle::continuousRect(surface, FloatingSurface::kRadius);
    // A firm card gets a 2-point drift outline; any other card gets a 1-point line outline.
    if (card_.firm) {
        painter.strokePath(shape, QPen(KitStyle::color(Palette::Color::drift, this), 2.0));
    } else {
        painter.strokePath(shape, QPen(KitStyle::color(Palette::Color::line, this), 1.0));
    }
}
