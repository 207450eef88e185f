/*
 * Draws and sizes a custom outlined button whose width grows while hovered to make room for the
 * summon gesture hint. Hover changes trigger updateGeometry, so the layout asks sizeHint again.
 * paintEvent mirrors sizeHint's measurements: padding, icon, gap, title, then the hint only while
 * hovered. Clicks go to the tap callback given at construction.
 */
#include "today/AskZelkorButton.h"

#include "kit/Symbol.h"

#include <QFontMetrics>
#include <algorithm>
#include <QPainter>

namespace {
constexpr int kAskGap = 6;
constexpr int kAskPadX = 8;
constexpr int kAskPadY = 4;
constexpr int kAskMinHeight = 24;
constexpr double kAskRadius = 4;
} // namespace

AskZelkorButton::AskZelkorButton(SummonGesture gesture, std::function<void()> tap, QWidget* parent)
    : Hovering<QAbstractButton>(parent)
    , gesture_(gesture)
    , tap_(std::move(tap))
{
    setObjectName("askZelkor");
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromUtf8(kTitle));
    setAccessibleDescription(QString::fromUtf8(label(gesture_).data(), static_cast<int>(label(gesture_).size())));
    // An empty tap callback makes clicks do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (tap_) tap_();
    });
}

void AskZelkorButton::setGesture(SummonGesture gesture)
{
    // Same gesture: no relayout or repaint.
    if (gesture == gesture_) return;
    gesture_ = gesture;
    setAccessibleDescription(QString::fromUtf8(label(gesture_).data(), static_cast<int>(label(gesture_).size())));
    // The hint text may change width, so the layout must query sizeHint again.
    updateGeometry();
    update();
}

QString AskZelkorButton::hint() const
{
    const auto text = glyphs(gesture_);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QSize AskZelkorButton::sizeHint() const
{
    const int icon = KitStyle::scaled(12, this);
    const QFontMetrics title(KitStyle::font(KitStyle::scaled(12, this), Type::Weight::medium));
    // With a 12-pixel icon and a 60-pixel title this is 8 + 12 + 6 + 60 + 8 = 94. Hovering adds
    // the gap plus the hint's width at regular weight.
    int width = kAskPadX + icon + kAskGap + title.horizontalAdvance(QString::fromUtf8(kTitle)) + kAskPadX;
    if (hovering()) width += kAskGap + QFontMetrics(KitStyle::font(KitStyle::scaled(12, this), Type::Weight::regular)).horizontalAdvance(hint());
    // Height is at least 24, or the title's line height plus 4 above and below, whichever is
    // larger.
    return {width, std::max(kAskMinHeight, title.height() + 2 * kAskPadY)};
}

void AskZelkorButton::enterEvent(QEnterEvent* event)
{
    Hovering<QAbstractButton>::enterEvent(event);
    // Width depends on hovering(), so the geometry is invalidated after the base class updates the
    // hover state.
    updateGeometry();
}

void AskZelkorButton::leaveEvent(QEvent* event)
{
    Hovering<QAbstractButton>::leaveEvent(event);
    updateGeometry();
}

void AskZelkorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hot = hovering();
    // Inset by half a pixel so the one-pixel outline falls on whole pixels instead of straddling
    // two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto shape = KitStyle::continuousRect(frame, kAskRadius);
    // Hover fills the shape and raises the outline from 0.7 to full opacity.
    if (hot) painter.fillPath(shape, KitStyle::color(Palette::Color::onSessionInk, this, 0.1));
    painter.setPen(QPen(KitStyle::color(Palette::Color::onSessionHair, this, hot ? 1.0 : 0.7), 1));
    painter.drawPath(shape);

    const int icon = KitStyle::scaled(12, this);
    int x = kAskPadX;
    // Rendered at the device pixel ratio so the icon stays sharp on high-density screens.
    const QImage sparkles = Symbol::image("sparkles", icon, KitStyle::color(hot ? Palette::Color::accentInk : Palette::Color::text3, this),
        Type::Weight::regular, devicePixelRatioF());
    painter.drawImage(QRectF(x, (height() - icon) / 2.0, icon, icon), sparkles);
    x += icon + kAskGap;
    const QFont titleFont = KitStyle::font(KitStyle::scaled(12, this), Type::Weight::medium);
    painter.setFont(titleFont);
    painter.setPen(KitStyle::color(hot ? Palette::Color::text : Palette::Color::text2, this));
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(QString::fromUtf8(kTitle));
    // The extra pixel keeps rounding of the measured advance from clipping the title's last glyph.
    painter.drawText(QRect(x, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(kTitle));
    // The hint is drawn only while hovered, matching the extra width sizeHint reserves then.
    if (!hot) return;
    x += titleWidth + kAskGap;
    painter.setFont(KitStyle::font(KitStyle::scaled(12, this), Type::Weight::regular));
    painter.setPen(KitStyle::color(Palette::Color::text3, this));
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, hint());
}
