/*
 * Draws a circular picture with a hairline edge, or, when there is none, leaves the child Monogram
 * visible to draw the initials; setImage switches between the two and repaints.
 */
#include "kit/Avatar.h"

#include "kit/KitStyle.h"
#include "kit/Monogram.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

Avatar::Avatar(std::optional<QImage> image, const QString& monogram, double size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , monogram_(new Monogram(monogram, size, this))
{
    // Rounded up, so a fractional size such as 31.5 gets a 32-pixel widget that holds the whole
    // circle.
    const int side = static_cast<int>(std::ceil(size_));
    setFixedSize(side, side);
    setImage(std::move(image));
}

void Avatar::setImage(std::optional<QImage> image)
{
    // A null image counts as no image, so the monogram stays shown.
    if (image && image->isNull()) image.reset();
    image_ = std::move(image);
    monogram_->setVisible(!image_);
    update();
}

QSize Avatar::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void Avatar::paintEvent(QPaintEvent*)
{
    if (!image_) return; // the monogram draws itself
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, size_, size_);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.save();
    painter.setClipPath(clip);
    // Scaled to fill: the shorter side fits, the longer one is cut evenly.
    const QSizeF source = image_->size();
    // Example: a 40-point circle and a 200×100 image give scale max(0.2, 0.4) = 0.4, so the image
    // is drawn 80×40 at x = −20.
    const double scale = std::max(size_ / source.width(), size_ / source.height());
    const QSizeF drawn = source * scale;
    painter.drawImage(QRectF((size_ - drawn.width()) / 2, (size_ - drawn.height()) / 2, drawn.width(), drawn.height()),
                      *image_);
    painter.restore();
    painter.setPen(QPen(KitStyle::color(Palette::Color::line, this), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 1-point pen so the stroke lies inside the widget.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}
