/*
 * Turns a text into a mono image with one pixel per module, then paints it scaled onto a white
 * rounded card inset by kCardInset on every side. The text constructor encodes and hands the image
 * to the image constructor, so callers that redraw often can encode once and reuse the image. A
 * null image gives a zero size hint and a hidden widget, and paintEvent then draws nothing.
 */
#include "settings/views/QRCodeView.h"

#include "kit/CopySettings.h"
#include "settings/views/QrCode.h"

#include <QPainter>
#include <QPainterPath>

QRCodeView::QRCodeView(const std::string& text, int side, QWidget* parent)
    : QRCodeView(encode(text), side, parent)
{
}

QRCodeView::QRCodeView(QImage modules, int side, QWidget* parent)
    : QWidget(parent)
    , modules_(std::move(modules))
    , side_(side)
{
    setAccessibleName(QString::fromUtf8(Copy::phoneAppQrLabel.data(), static_cast<int>(Copy::phoneAppQrLabel.size())));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is fixed from sizeHint. For example, side 132 gives 148 by 148 (132 + 2 × 8).
    setFixedSize(sizeHint());
    if (modules_.isNull()) setVisible(false);
}

QImage QRCodeView::encode(const std::string& text)
{
    const auto matrix = QrCode::encode(text);
    if (!matrix) return {};
    QImage modules(matrix->size, matrix->size, QImage::Format_Mono);
    // In Format_Mono, index 0 is white and index 1 is black, so a dark module is written as pixel
    // value 1.
    modules.setColor(0, qRgb(255, 255, 255));
    modules.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < matrix->size; ++y)
        for (int x = 0; x < matrix->size; ++x) modules.setPixel(x, y, matrix->at(x, y) ? 1 : 0);
    return modules;
}

QSize QRCodeView::sizeHint() const
{
    if (modules_.isNull()) return {0, 0};
    return {side_ + 2 * kCardInset, side_ + 2 * kCardInset};
}

void QRCodeView::paintEvent(QPaintEvent*)
{
    if (modules_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, side_ + 2 * kCardInset, side_ + 2 * kCardInset), 4, 4);
    painter.fillPath(card, Qt::white);
    // Square modules: scaled without smoothing, so edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The size-by-size image is stretched into a side-by-side square; a 25-module code at side 132
    // gets about 5.3 pixels per module, each a hard-edged block.
    painter.drawImage(QRect(kCardInset, kCardInset, side_, side_), modules_);
}
