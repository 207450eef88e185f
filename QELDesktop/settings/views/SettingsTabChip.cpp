/*
 * Draws and measures one chip of the settings tab strip. widthFor is static so the section can
 * plan its rows before any chip exists. sizeHint reuses the same measure, so each chip is exactly
 * as wide as the plan assumed. Selection changes the colours, font weight and accessible
 * description, never the width.
 */
#include "settings/views/SettingsTabChip.h"

#include "kit/KitStyle.h"
#include "settings/views/SettingsLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using Palette::Color;

namespace {
constexpr int kChipPadX = 12;
constexpr int kChipPadY = 6;
constexpr double kChipRadius = 6;
} // namespace

SettingsTabChip::SettingsTabChip(SettingsTab tab, bool selected, std::function<void()> action, QWidget* parent)
    : Hovering<QAbstractButton>(parent)
    , tab_(tab)
    , selected_(selected)
{
    const QString label = QString::fromUtf8(SettingsLook::chipLabel(tab).data(), static_cast<int>(SettingsLook::chipLabel(tab).size()));
    setText(label);
    setToolTip(QString::fromUtf8(SettingsLook::chipTooltip(tab).data(), static_cast<int>(SettingsLook::chipTooltip(tab).size())));
    setAccessibleName(label);
    // The object name is the tab's raw value, not its label.
    setObjectName(QString::fromUtf8(SettingsLook::rawValue(tab).data(), static_cast<int>(SettingsLook::rawValue(tab).size())));
    // A plain button for assistive tools (a checkable one would be offered
    // as a check box whose toggle runs no action); the selection is told in
    // its description.
    setSelected(selected);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The action is moved into the click handler; an empty action makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void SettingsTabChip::setSelected(bool selected)
{
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    // The height in sizeHint comes from the font of the current selection state, so the hint is
    // refreshed whenever that state is set.
    updateGeometry();
    update();
}

QFont SettingsTabChip::chipFont(bool selected, const QWidget* context)
{
    return KitStyle::font(Type::Role::callout, context, selected ? Type::Weight::semibold : Type::Weight::medium, 0.0);
}

int SettingsTabChip::widthFor(SettingsTab tab, bool, const QWidget* context)
{
    // Measured bold whether selected or not: a press never reflows the
    // strip, so the chip pressed stays where it is, under the press.
    const auto label = SettingsLook::chipLabel(tab);
    const QFontMetricsF metrics(chipFont(true, context));
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromUtf8(label.data(), static_cast<int>(label.size()))))) + 2 * kChipPadX;
}

QSize SettingsTabChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont(selected_, this));
    // The height is the ceiling of the font height plus 2 × 6 of padding.
    return {widthFor(tab_, selected_, this), static_cast<int>(std::ceil(metrics.height())) + 2 * kChipPadY};
}

// Only points inside the rounded shape press the chip, so the corners outside its curve do not.
bool SettingsTabChip::hitButton(const QPoint& pos) const { return KitStyle::continuousRect(QRectF(rect()), kChipRadius).contains(pos); }

void SettingsTabChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto shape = KitStyle::continuousRect(QRectF(rect()), kChipRadius);
    // Selection wins over hover; an unselected chip that is not hovered draws no fill, only its
    // text.
    if (selected_) {
        painter.fillPath(shape, KitStyle::color(Color::accent, this));
    } else if (hovering()) {
        painter.fillPath(shape, KitStyle::color(Color::accentSoft, this));
    }
    painter.setFont(chipFont(selected_, this));
    painter.setPen(KitStyle::color(selected_ ? Color::onAccent : Color::text2, this));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
