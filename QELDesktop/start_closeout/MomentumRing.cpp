/*
 * Draws the momentum ring and runs its one-time fill. showEvent sets shown_ to the score and
 * starts fill_, whose values set arc_ and repaint. paintEvent draws the track, the arc from arc_
 * and the number from shown_. appeared_ limits the cue and the fill to the first showing.
 */
#include "start_closeout/MomentumRing.h"

#include "kit/KitStyle.h"
#include "start_closeout/CloseOutWords.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

MomentumRing::MomentumRing(std::int64_t score, std::function<void(const std::string&)> playCue, QWidget* parent)
    : QWidget(parent), score_(score), playCue_(std::move(playCue))
{
    setObjectName(QStringLiteral("momentumRing"));
    setFixedSize(kSide, kSide);
    setAccessibleName(QString::fromStdString(CloseOutWords::momentumAccessibleLabel(score)));
    fill_.setDuration(kFillMs);
    fill_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&fill_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        arc_ = value.toDouble();
        update();
    });
}

void MomentumRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (appeared_) return; // one cue and one fill per ring
    appeared_ = true;
    if (playCue_) playCue_("momentum");
    // shown_ takes the full score before any animation, so the number is final while the arc is
    // still filling.
    shown_ = static_cast<double>(score_);
    if (KitStyle::reduceMotion(this)) {
        arc_ = shown_;
        update();
        return;
    }
    fill_.setStartValue(0.0);
    fill_.setEndValue(shown_);
    fill_.start();
}

void MomentumRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 5-point stroke, 2.5 on each side, so the pen is not clipped at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(kStroke / 2.0, kStroke / 2.0, -kStroke / 2.0, -kStroke / 2.0);

    QPen track(KitStyle::color(Palette::Color::onSessionHair, this), kStroke, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.drawEllipse(box);

    if (arc_ > 0) {
        QPen arc(KitStyle::color(CloseOutWords::momentumColor(score_), this), kStroke, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // From the top, clockwise (Qt's angles run counter-clockwise).
        const int span = -static_cast<int>(std::lround(std::min(arc_, 100.0) / 100.0 * 360 * 16));
        // Qt measures angles in sixteenths of a degree and 90*16 is the top. arc_ is capped at
        // 100, so a score of 50 gives 50/100*360*16 = 2880, negated to run clockwise.
        painter.drawArc(box, 90 * 16, span);
    }

    painter.setPen(KitStyle::color(Palette::Color::onSessionInk, this));
    painter.setFont(KitStyle::systemFont(kNumberPoints, Type::Weight::bold, this));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(std::llround(shown_)));
}
