/*
 * Builds the settings row as one horizontal layout: an optional 30-point icon tile, a stretching
 * column with the wrapping title and optional detail, and the switch. The row passes only user
 * clicks on the switch to changed, with the switch's new state. It paints its own boxed card
 * behind everything.
 */
#include "kit/ToggleRow.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/KitSwitch.h"
#include "kit/Symbol.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using Palette::Color;

namespace {

constexpr double kRadius = 10;
constexpr int kTile = 30;

// The symbol tile: a fixed 30-point square whose symbol follows the text
// size.
class ToggleIconTile final : public QWidget {
public:
    ToggleIconTile(std::string symbol, QWidget* parent)
        : QWidget(parent)
        , symbol_(std::move(symbol))
    {
        setFixedSize(kTile, kTile);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 4), KitStyle::color(Color::accentSoft, this));
        // The tile stays 30 points but the glyph follows the text size, so a glyph scaled to 17
        // sits 6.5 from each edge and stays centred.
        const int glyph = KitStyle::scaled(13, this);
        const QImage image = Symbol::image(symbol_, glyph, KitStyle::color(Color::accentInk, this), Type::Weight::semibold,
                                           devicePixelRatioF());
        painter.drawImage(QPointF((kTile - glyph) / 2.0, (kTile - glyph) / 2.0), image);
    }

private:
    std::string symbol_;
};

} // namespace

ToggleRow::ToggleRow(const QString& title, std::optional<QString> detail, std::optional<std::string> icon, bool isOn,
                     std::function<void(bool)> changed, QWidget* parent)
    : QWidget(parent)
    , switch_(new KitSwitch)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    if (icon) row->addWidget(new ToggleIconTile(*icon, this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleLabel = new KitLabel(title, Type::Role::headline, Color::text);
    titleLabel->setWordWrap(true);
    titleLabel->setObjectName(QStringLiteral("title"));
    column->addWidget(titleLabel);
    if (detail) {
        auto* detailLabel = new KitLabel(*detail, Type::Role::callout, Color::text3);
        detailLabel->setBaseSize(12, Type::Weight::regular);
        detailLabel->setWordWrap(true);
        detailLabel->setObjectName(QStringLiteral("detail"));
        column->addWidget(detailLabel);
    }
    // Stretch factor 1 gives the text column all spare width, which keeps the switch at the
    // trailing edge.
    row->addLayout(column, 1);
    row->addSpacing(8);
    switch_->setChecked(isOn);
    switch_->setAccessibleName(title);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    // Listening to clicked rather than toggled means setChecked from setOn changes the switch
    // without reaching changed; a null changed is ignored.
    connect(switch_, &QAbstractButton::clicked, this, [this, changed = std::move(changed)] {
        if (changed) changed(switch_->isChecked());
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

bool ToggleRow::isOn() const
{
    return switch_->isChecked();
}

void ToggleRow::setOn(bool on)
{
    switch_->setChecked(on);
}

void ToggleRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The half-pixel inset keeps the outline of the sheet surface inside the widget's bounds.
    KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius,
                                KitStyle::color(Color::card, this), KitStyle::color(Color::line, this));
}
