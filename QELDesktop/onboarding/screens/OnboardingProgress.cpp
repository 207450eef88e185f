/*
 * Draws progress as a row of 4-point capsule bars across the widget's width. Bars up to the
 * current step are filled in the accent colour and the rest in the line colour. The widget also
 * names itself for screen readers.
 */
#include "onboarding/screens/OnboardingProgress.h"

#include "kit/KitStyle.h"

#include <QPainter>

OnboardingProgress::OnboardingProgress(int step, int total, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set(step, total);
}

void OnboardingProgress::set(int step, int total)
{
    step_ = step;
    total_ = total;
    const bool shows = step >= 1 && total >= 1;
    // The accessible name is empty whenever nothing is drawn, so an empty bar is not announced.
    setAccessibleName(shows ? QStringLiteral("Step %1 of %2").arg(step).arg(total) : QString());
    update();
}

QSize OnboardingProgress::sizeHint() const { return {KitStyle::scaled(220, this), 4}; }

void OnboardingProgress::paintEvent(QPaintEvent*)
{
    if (step_ < 1 || total_ < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double gap = 4;
    // The gaps between bars are taken out of the width first. For example, width 220 and total 7
    // leave 196 after six gaps of 4, so each bar is 28 wide.
    const double segment = (width() - gap * (total_ - 1)) / total_;
    // The 4-point bar is centred vertically in whatever height the widget has.
    const double top = (height() - 4) / 2.0;
    for (int i = 0; i < total_; ++i) {
        const QRectF bar(i * (segment + gap), top, segment, 4);
        painter.fillPath(KitStyle::capsule(bar), KitStyle::color(i < step_ ? Palette::Color::accent : Palette::Color::line, this));
    }
}
