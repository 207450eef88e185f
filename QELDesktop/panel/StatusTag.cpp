/*
 * Maps a status word to a label, a palette colour and a symbol name, and paints them as a
 * fixed-size tag. The constructor resolves the meta once. sizeHint and paintEvent both read it and
 * use the same padding, icon size and gap, so the measured width matches what is drawn. A word not
 * in the table leaves the meta empty, so the size is zero and painting does nothing.
 */
#include "panel/StatusTag.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace {
// Both paddings apply only to a solid tag; a plain tag sits flush with its symbol and text.
constexpr int kTagPadX = 8;
constexpr int kTagPadY = 4;
constexpr int kTagGap = 4;
constexpr double kTagRadius = 4;
// The solid background's share of the status colour, the 13 % tint.
constexpr double kTagTint = 0.13;
// One point size serves the label font and, scaled for the widget, the symbol's side, so the icon
// matches the text.
constexpr double kTagPoints = 11;
} // namespace

std::optional<StatusTag::Meta> StatusTag::meta(std::string_view status)
{
    using Palette::Color;
    // Compared exactly, so a word that differs in case or spacing falls through to nullopt.
    if (status == "in_progress") return Meta{"In progress", Color::accentInk, "bolt.fill"};
    if (status == "completed") return Meta{"Completed", Color::accentInk, "checkmark"};
    if (status == "abandoned") return Meta{"Let it go", Color::text3, "hand.raised"};
    if (status == "missed") return Meta{"Missed", Color::overInk, "exclamationmark"};
    if (status == "rescheduled") return Meta{"Parked", Color::text3, "pause"};
    if (status == "set_aside") return Meta{"Set aside", Color::text3, "tray.and.arrow.down"};
    if (status == "archived") return Meta{"Evaporated", Color::text3, "wind"};
    return std::nullopt;
}

StatusTag::StatusTag(std::string status, bool solid, QWidget* parent)
    : QWidget(parent)
    , meta_(meta(status))
    , solid_(solid)
{
    setObjectName("statusTag");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (meta_) setAccessibleName(QString::fromStdString(meta_->label));
    // Nothing to say: no space either.
    if (!meta_) setFixedSize(0, 0);
}

QSize StatusTag::sizeHint() const
{
    if (!meta_) return {0, 0};
    const QFontMetrics metrics(KitStyle::systemFont(kTagPoints, Type::Weight::semibold, this));
    const int icon = KitStyle::scaled(kTagPoints, this);
    // Example: solid, with a 14-pixel icon and a 60-pixel label, gives 8 + 14 + 4 + 60 + 8 = 94
    // wide.
    const int pad = solid_ ? kTagPadX : 0;
    const int padY = solid_ ? kTagPadY : 0;
    // The height is the taller of the icon and the text line, plus 4 above and below only when
    // solid.
    return {2 * pad + icon + kTagGap + metrics.horizontalAdvance(QString::fromStdString(meta_->label)),
        2 * padY + std::max(icon, metrics.height())};
}

void StatusTag::paintEvent(QPaintEvent*)
{
    if (!meta_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor ink = KitStyle::color(meta_->color, this);
    if (solid_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::color(meta_->color, this, kTagTint));
        painter.drawPath(KitStyle::continuousRect(rect(), kTagRadius));
    }
    const int pad = solid_ ? kTagPadX : 0;
    const int icon = KitStyle::scaled(kTagPoints, this);
    const QImage image = Symbol::image(meta_->icon, icon, ink, Type::Weight::medium, devicePixelRatioF());
    // A symbol that yields a null image is skipped, and the text still starts at the same offset.
    // The icon is centred vertically in the widget.
    if (!image.isNull()) painter.drawImage(QRectF(pad, (height() - icon) / 2.0, icon, icon), image);
    painter.setFont(KitStyle::systemFont(kTagPoints, Type::Weight::semibold, this));
    painter.setPen(ink);
    // The text starts past the icon and the gap and is vertically centred, the same layout
    // sizeHint measured.
    painter.drawText(QRect(pad + icon + kTagGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(meta_->label));
}
