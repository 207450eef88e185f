/*
 * Draws one first-run picture, fetched again for the current light or dark look at each size query
 * and paint. It is capped at a scaled maximum width, keeps its aspect, and is centred across the
 * widget from the top. While the picture is missing it asks for a zero size and paints nothing.
 */
#include "onboarding/screens/FirstRunSceneView.h"

#include "kit/KitStyle.h"

#include <QPainter>

FirstRunSceneView::FirstRunSceneView(FirstRunArt::Scene scene, FirstRunArt::Tone tone, double maxWidth, QWidget* parent)
    : QWidget(parent), scene_(scene), tone_(tone), maxWidth_(maxWidth)
{
    // The vertical policy is Fixed, so the layout gives the view the height it asks for and does
    // not stretch it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QPixmap FirstRunSceneView::picture() const { return FirstRunArt::image(scene_, KitStyle::look(this).dark, tone_); }

QSize FirstRunSceneView::sizeHint() const
{
    const auto art = picture();
    if (art.isNull()) return {0, 0};
    // The hint is also capped at the picture's own pixel width, so the hint alone never scales it
    // up.
    const int width = std::min(KitStyle::scaled(maxWidth_, this), art.width());
    return {width, heightForWidth(width)};
}

int FirstRunSceneView::heightForWidth(int width) const
{
    const auto art = picture();
    if (art.isNull() || art.width() == 0) return 0;
    width = std::min(width, KitStyle::scaled(maxWidth_, this));
    // The height follows the picture's aspect. For example, a 600 by 400 picture at width 300
    // gives 200.
    return width * art.height() / art.width();
}

void FirstRunSceneView::paintEvent(QPaintEvent*)
{
    const auto art = picture();
    if (art.isNull()) return;
    // The picture fits both the capped width and the widget's height. Spare width is split evenly
    // on each side.
    const QSize fitted = art.size().scaled(std::min(width(), KitStyle::scaled(maxWidth_, this)), height(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint((width() - fitted.width()) / 2, 0), fitted), art);
}
