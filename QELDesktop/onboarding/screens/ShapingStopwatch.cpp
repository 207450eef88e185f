/*
 * Shows elapsed seconds, thinking dots and a rotating phrase for a shaping wait. The owner pushes
 * seconds through setElapsed. The phrase turns itself through a chain of single delayed steps on
 * the queue, each scheduling the next; showing the view starts the chain and hiding it cuts it.
 */
#include "onboarding/screens/ShapingStopwatch.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "onboarding/screens/ThinkingDots.h"
#include "platform/MainQueue.h"

#include <QVBoxLayout>
#include <cmath>

ShapingStopwatch::ShapingStopwatch(int elapsed, QStringList phrases, double every, MainQueue& queue, QWidget* parent)
    : QWidget(parent), phrases_(std::move(phrases)), every_(every), queue_(queue), elapsed_(elapsed)
{
    setObjectName(QString::fromLatin1(kProbe));
    setAccessibleName(QString::fromUtf8(Copy::dumpShaping.data(), static_cast<qsizetype>(Copy::dumpShaping.size())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    counter_ = new KitLabel(counterText(elapsed_), Type::Role::body, Palette::Color::text, this);
    counter_->setBaseSize(kCounterPoints, Type::Weight::bold);
    counter_->setAlignment(Qt::AlignHCenter);
    column->addWidget(counter_);
    column->addWidget(new ThinkingDots(this), 0, Qt::AlignHCenter);
    phrase_ = new KitLabel(phrase(), Type::Role::body, Palette::Color::text2, this);
    phrase_->setBaseSize(kPhrasePoints, Type::Weight::regular);
    phrase_->setTextFormat(Qt::PlainText);
    phrase_->setWordWrap(true);
    phrase_->setAlignment(Qt::AlignHCenter);
    column->addWidget(phrase_);
    // Read out as one element: the moving parts only say the same thing.
    for (auto* child : findChildren<QWidget*>()) child->setAccessibleName(QString());
}

QString ShapingStopwatch::counterText(int elapsed)
{
    // For example, 2 gives a single space, 3 gives "3s" and 125 gives "125s".
    return elapsed >= kShownFrom ? QString::number(elapsed) + QLatin1Char('s') : QStringLiteral(" ");
}

void ShapingStopwatch::setElapsed(int elapsed)
{
    // Skips the relabel when the second has not changed.
    if (elapsed == elapsed_) return;
    elapsed_ = elapsed;
    counter_->setText(counterText(elapsed_));
}

QString ShapingStopwatch::phrase() const
{
    // The empty check and the modulo keep any active_ in range; an empty list shows no text.
    return phrases_.isEmpty() ? QString() : phrases_.at(active_ % phrases_.size());
}

QString ShapingStopwatch::counter() const { return counter_->text(); }

int ShapingStopwatch::counterPoints() const { return KitStyle::scaled(kCounterPoints, this); }

int ShapingStopwatch::phrasePoints() const { return KitStyle::scaled(kPhrasePoints, this); }

void ShapingStopwatch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The pending check keeps a repeated show event from starting a second chain.
    if (!step_.pending()) advance();
}

void ShapingStopwatch::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    step_.cancel(); // nothing turns while hidden
}

void ShapingStopwatch::advance()
{
    // With fewer than two phrases, or an interval that is not a positive finite number, the phrase
    // stays still.
    if (phrases_.size() < 2 || !std::isfinite(every_) || every_ <= 0) return;
    step_ = queue_.after(Seconds(every_), [this] {
        // Each step moves on, relabels, then schedules the next; active_ wraps, so three phrases
        // go 0, 1, 2, 0.
        active_ = (active_ + 1) % static_cast<int>(phrases_.size());
        phrase_->setText(phrase());
        advance();
    });
}
