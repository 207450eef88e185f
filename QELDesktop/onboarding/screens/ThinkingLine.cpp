/*
 * Shows one phrase of a list in a small wrapped label and steps through the list on a QTimer. The
 * timer runs only between show and hide. Each new phrase fades in through an opacity effect unless
 * reduce motion is on. The widget carries the accessible name and its label carries none. One
 * helper styles both this line and the labels that ReasoningLine::make builds.
 */
#include "onboarding/screens/ThinkingLine.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "onboarding/screens/ReasoningLine.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Base point size shared by the waiting line and the reasoning line.
constexpr double kSmall = 12;

KitLabel* smallLine(const QString& text, QWidget* parent)
{
    auto* label = new KitLabel(text, Type::Role::callout, Palette::Color::text3, parent);
    label->setBaseSize(kSmall, Type::Weight::regular);
    label->setWordWrap(true);
    return label;
}

} // namespace

// phrases_ is declared before label_, so the list is already filled when the label takes its first
// phrase. An empty list gives the label an empty QString.
ThinkingLine::ThinkingLine(QStringList phrases, double every, QWidget* parent)
    : QWidget(parent)
    , phrases_(std::move(phrases))
    , label_(smallLine(phrases_.value(0), this))
    , timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("thinkingLine"));
    setAccessibleName(QString::fromUtf8(Copy::dumpShaping.data(), static_cast<qsizetype>(Copy::dumpShaping.size())));
    label_->setAccessibleName(QString()); // the line speaks as one element
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(label_);
    connect(timer_, &QTimer::timeout, this, &ThinkingLine::advance);
    // Seconds become rounded milliseconds: 2.5 gives 2500. A NaN, infinite, zero or negative
    // `every` leaves the interval at QTimer's default of 0, which showEvent treats as never
    // turning.
    if (std::isfinite(every) && every > 0) timer_->setInterval(static_cast<int>(std::lround(every * 1000)));
}

bool ThinkingLine::turning() const
{
    return timer_->isActive();
}

void ThinkingLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A single phrase has nothing to turn to. The isActive check keeps a repeated show from
    // restarting the count.
    if (phrases_.size() > 1 && timer_->interval() > 0 && !timer_->isActive()) timer_->start();
}

void ThinkingLine::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}

QString ThinkingLine::text() const
{
    return label_->text();
}

void ThinkingLine::advance()
{
    // This is reached only while the timer runs, which needs at least two phrases, so the modulo
    // never divides by zero. With three phrases the index goes 0, 1, 2, 0.
    index_ = (index_ + 1) % static_cast<int>(phrases_.size());
    label_->setText(phrases_.at(index_));
    if (KitStyle::reduceMotion(this)) return;
    // The new phrase fades in where the old one stood.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(label_->graphicsEffect());
    // The effect is made on the first fading turn and reused after that. The label owns it.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(label_);
        label_->setGraphicsEffect(fade);
    }
    // Each turn gets its own animation, parented to the effect and deleted when it stops.
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(kFadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace ReasoningLine {

KitLabel* make(const QString& text, QWidget* parent)
{
    // The text passes through std::string for tail and comes back as only the sentence tail
    // returns.
    auto* label = smallLine(QString::fromStdString(tail(text.toStdString())), parent);
    label->setAccessibleName(QString::fromUtf8(Copy::dumpShaping.data(), static_cast<qsizetype>(Copy::dumpShaping.size())));
    label->setObjectName(QStringLiteral("reasoningLine"));
    return label;
}

} // namespace ReasoningLine
