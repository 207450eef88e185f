/*
 * A fixed 28-point round button whose tooltip, accessible name and painted colours follow
 * `listening_`; a click only forwards to the `tap` callback. The constructor seeds the flag with
 * the opposite value so that its first setListening call does not return early.
 */
#include "coach_panel/SummonMicButton.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace {
constexpr int kMicSide = 28;
constexpr int kMicSymbol = 12;
} // namespace

SummonMicButton::SummonMicButton(bool listening, std::function<void()> tap, QWidget* parent)
    : Hovering<QAbstractButton>(parent)
    , listening_(!listening)
{
    setObjectName(QStringLiteral("micButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kMicSide, kMicSide);
    setListening(listening);
    // The callback is moved into the slot, and an empty std::function is skipped instead of
    // called.
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

void SummonMicButton::setListening(bool listening)
{
    // An unchanged state returns without touching the tooltip or repainting.
    if (listening == listening_) return;
    listening_ = listening;
    const QString help = QString::fromUtf8(listening ? kStopHelp : kTalkHelp);
    setToolTip(help);
    setAccessibleName(help);
    update();
}

QSize SummonMicButton::sizeHint() const { return {kMicSide, kMicSide}; }

void SummonMicButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover lightens the button only while it is enabled.
    const bool hot = hovering() && isEnabled();
    QColor fill;
    QColor ink;
    if (!listening_) {
        // While idle the button is the accent colour, drawn at 0.88 opacity under hover.
        fill = KitStyle::color(Palette::Color::accent, this, hot ? 0.88 : 1.0);
        ink = KitStyle::color(Palette::Color::onAccent, this);
    } else {
        fill = KitStyle::color(hot ? Palette::Color::card : Palette::Color::card2, this);
        ink = KitStyle::color(Palette::Color::text2, this);
    }
    if (!isEnabled()) painter.setOpacity(0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    const int points = KitStyle::scaled(kMicSymbol, this);
    const QImage symbol = Symbol::image(listening_ ? "mic.slash.fill" : "mic.fill", points, ink, Type::Weight::regular, devicePixelRatioF());
    // The image is sized in device pixels; dividing by its pixel ratio gives the logical size that
    // centres it in the widget.
    const QSizeF size = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), symbol);
}
