/*
 * Shows thinking dots and a rotating phrase while a shaping turn runs, either as a bare row or as
 * a drawn card. A self-rescheduling step on the queue swaps the phrase. The old text moves to a
 * second label in the same grid cell, and the tween fades it out as the new one comes in. Show and
 * hide gate the chain through running_ rather than cancelling it.
 */
#include "onboarding/screens/ShapingWork.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "onboarding/screens/ThinkingDots.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Every text line here is 12-point, wrapping plain text, so phrases are never read as rich text.
KitLabel* shapingWorkLine(const QString& text, Palette::Color ink, QWidget* parent)
{
    auto* label = new KitLabel(text, Type::Role::callout, ink, parent);
    label->setBaseSize(12, Type::Weight::regular);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ShapingWork::ShapingWork(QStringList phrases, double every, bool compact, MainQueue& queue, QWidget* parent)
    : QWidget(parent)
    , phrases_(std::move(phrases))
    , every_(every)
    , compact_(compact)
    , queue_(queue)
    , phraseInk_(compact ? Palette::Color::text3 : Palette::Color::text2)
    , fade_(queue, kCrossFade, Tween::Curve::easeInOut, [this](double progress) { crossFade(progress); })
{
    setObjectName(QStringLiteral("shapingWork"));
    setAccessibleName(QString::fromUtf8(Copy::dumpShaping.data(), static_cast<qsizetype>(Copy::dumpShaping.size())));
    if (compact_) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new ThinkingDots(this), 0, Qt::AlignVCenter);
        row->addLayout(phraseLayer(), 1);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new ThinkingDots(this), 0, Qt::AlignVCenter);
        header->addWidget(new KitLabel(QString::fromLatin1(kTitle), Type::Role::headline, Palette::Color::text, this), 0, Qt::AlignVCenter);
        header->addStretch(1);
        column->addLayout(header);
        column->addLayout(phraseLayer());
        column->addWidget(shapingWorkLine(QString::fromLatin1(kFooter), Palette::Color::text3, this));
    }
    // Read out as one element: the moving parts only say the same thing.
    for (auto* child : findChildren<QWidget*>()) child->setAccessibleName(QString());
}

QGridLayout* ShapingWork::phraseLayer()
{
    // Both phrases share one cell, so the leaving one lies over the new.
    auto* layer = new QGridLayout;
    layer->setContentsMargins(0, 0, 0, 0);
    // Called once from the constructor; it sets both label pointers that crossFade and advance use
    // without null checks.
    phraseLabel_ = shapingWorkLine(phrase(), phraseInk_, this);
    phraseLabel_->setObjectName(QStringLiteral("phrase"));
    leavingLabel_ = shapingWorkLine(QString(), phraseInk_, this);
    leavingLabel_->setObjectName(QStringLiteral("phraseLeaving"));
    leavingLabel_->hide();
    layer->addWidget(phraseLabel_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    layer->addWidget(leavingLabel_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    layer->setColumnStretch(0, 1);
    return layer;
}

// A hidden leaving label means the last fade has ended, so empty is returned.
QString ShapingWork::leaving() const { return leavingLabel_ && !leavingLabel_->isHidden() ? leavingLabel_->text() : QString(); }

void ShapingWork::crossFade(double progress)
{
    // Progress runs from 0 to 1: the new phrase inks in while the old one inks out, and the old
    // label hides at 1.
    phraseLabel_->setInk(phraseInk_, progress);
    leavingLabel_->setInk(phraseInk_, 1 - progress);
    leavingLabel_->setVisible(progress < 1);
}

QString ShapingWork::phrase() const
{
    return phrases_.isEmpty() ? QString() : phrases_.at(active_ % phrases_.size());
}

void ShapingWork::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    running_ = true;
    // If the view is shown again before a leftover step fires, that step finds running_ true and
    // carries the chain on, so no second one is added.
    if (!step_.pending()) advance();
}

void ShapingWork::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hide does not cancel the step: the pending step fires, sees running_ false and schedules no
    // more.
    running_ = false;
}

void ShapingWork::advance()
{
    if (phrases_.size() < 2 || !std::isfinite(every_) || every_ <= 0) return;
    step_ = queue_.after(Seconds(every_), [this] {
        if (!running_) return;
        // The old phrase goes to the leaving label before active_ moves, so the fade starts from
        // what was on screen.
        leavingLabel_->setText(phrase());
        active_ = (active_ + 1) % static_cast<int>(phrases_.size());
        phraseLabel_->setText(phrase());
        // Under reduce motion the tween is finished rather than run, so no fade animates.
        if (KitStyle::reduceMotion(this))
            fade_.finish();
        else
            fade_.start();
        advance();
    });
}

void ShapingWork::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (compact_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels and is not clipped at the
    // edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(KitStyle::color(Palette::Color::card, this));
    painter.setPen(QPen(KitStyle::color(Palette::Color::hair, this), 1));
    painter.drawRoundedRect(box, 10, 10);
}
