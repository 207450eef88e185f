/*
 * Builds the settings' widgets. A tile paints a rounded card behind a padded vertical column that
 * subclasses fill through column(). A group stacks an upper-cased caption over a column of tiles,
 * a row puts a wrapping title and an optional trailing control on one line with an optional
 * footnote below, and a block row stacks a title, added content and a footnote. Widgets handed to
 * addTile, addContent or a row's control are reparented to the receiving widget. The SettingsText
 * helpers make the labels these use and lay out a sheet's header and padded column.
 */
#include "settings/views/SettingsBlocks.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using Palette::Color;

namespace {

constexpr double kTileRadius = 10;
constexpr double kCaptionTracking = 0.6;

KitLabel* settingsCaption(const QString& text, Color tint, QWidget* parent)
{
    // The text is upper-cased before it reaches the label, so SettingsGroup::caption returns the
    // upper-cased form.
    auto* label = new KitLabel(text.toUpper(), Type::Role::micro, tint, parent);
    // The role is applied again to set the 0.6 tracking.
    label->setRole(Type::Role::micro, std::nullopt, kCaptionTracking);
    label->setContentsMargins(2, 0, 2, 0);
    return label;
}

} // namespace

SettingsTile::SettingsTile(QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(12, 8, 12, 8);
    column_->setSpacing(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting the rectangle by half a pixel puts a one-pixel outline on pixel centres, so
    // antialiasing draws it sharp instead of spread over two pixels.
    KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, KitStyle::color(Color::card, this),
        KitStyle::color(Color::line, this));
}

SettingsGroup::SettingsGroup(const QString& title, Color tint, QWidget* parent)
    : QWidget(parent)
    , caption_(settingsCaption(title, tint, this))
    , tiles_(new QVBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption_);
    tiles_->setContentsMargins(0, 0, 0, 0);
    tiles_->setSpacing(4);
    column->addLayout(tiles_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SettingsGroup::addTile(QWidget* tile)
{
    // The group takes ownership of the tile, whoever made it.
    tile->setParent(this);
    tiles_->addWidget(tile);
}

QString SettingsGroup::caption() const { return caption_->text(); }

SettingsRow::SettingsRow(const QString& title, std::optional<QString> footnote, Color tint, QWidget* control, QWidget* parent, Color footnoteTint)
    : SettingsTile(parent)
    , title_(new KitLabel(title, Type::Role::headline, tint, this))
{
    title_->setRole(Type::Role::headline, std::nullopt, 0.0);
    title_->setWordWrap(true);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    // The title gets stretch 1 and the control gets 0, so the title takes the spare width and
    // wraps while the control keeps its own size at the trailing edge.
    line->addWidget(title_, 1, Qt::AlignVCenter);
    if (control) {
        // This spacing, added to the line's spacing of 12, leaves 24 between the title and the
        // control.
        line->addSpacing(12);
        control->setParent(this);
        line->addWidget(control, 0, Qt::AlignVCenter);
    }
    column()->addLayout(line);
    if (footnote) {
        // When there is no footnote, footnote_ stays null, so footnote() returns null.
        footnote_ = SettingsText::footnote(*footnote, footnoteTint, this);
        column()->addWidget(footnote_);
    }
}

SettingsBlockRow::SettingsBlockRow(const QString& title, std::optional<QString> footnote, Color tint, QWidget* parent)
    : SettingsTile(parent)
    , content_(new QVBoxLayout)
{
    column()->setSpacing(8);
    auto* heading = new KitLabel(title, Type::Role::headline, tint, this);
    heading->setRole(Type::Role::headline, std::nullopt, 0.0);
    heading->setWordWrap(true);
    column()->addWidget(heading);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(8);
    column()->addLayout(content_);
    // A block row's footnote is always text3; only SettingsRow takes a footnote tint.
    if (footnote) column()->addWidget(SettingsText::footnote(*footnote, Color::text3, this));
}

void SettingsBlockRow::addContent(QWidget* content)
{
    content->setParent(this);
    content_->addWidget(content);
}

namespace SettingsText {

KitLabel* value(const QString& text, Color tint, QWidget* parent)
{
    auto* label = new KitLabel(text, Type::Role::callout, tint, parent);
    label->setBaseSize(12, Type::Weight::medium);
    return label;
}

KitLabel* footnote(const QString& text, Color tint, QWidget* parent)
{
    auto* label = new KitLabel(text, Type::Role::callout, tint, parent);
    // value and footnote differ only in weight and in wrapping.
    label->setBaseSize(12, Type::Weight::regular);
    label->setWordWrap(true); // keeps the label's height-for-width policy
    return label;
}

// A pane note is the same label as a footnote.
KitLabel* paneNote(const QString& text, Color tint, QWidget* parent) { return footnote(text, tint, parent); }

KitLabel* paneLabel(const QString& text, QWidget* parent)
{
    auto* label = settingsCaption(text, Color::text3, parent);
    // Unlike a group caption, a pane label drops the 2-pixel side margins.
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

QLayout* sheetHeader(const QString& title, const std::string& version, QWidget* parent)
{
    auto* header = new QHBoxLayout;
    auto* heading = new KitLabel(title, Type::Role::cardTitle, Color::text, parent);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // Both labels are baseline-aligned, so the bold title and the smaller version line share one
    // baseline.
    header->addWidget(heading, 0, Qt::AlignBaseline);
    header->addStretch(1);
    auto* line = new KitLabel(QString::fromStdString("Zelkor for Mac " + version), Type::Role::callout, Color::text3, parent);
    // The object name lets the version line be found with findChild.
    line->setObjectName("sheet/version");
    header->addWidget(line, 0, Qt::AlignBaseline);
    return header;
}

QVBoxLayout* sheetColumn(QWidget* sheet, int width, int inset, int spacing)
{
    // Only the width goes through KitStyle::scaled; inset and spacing are used as given.
    sheet->setFixedWidth(KitStyle::scaled(width, sheet));
    QPalette look = sheet->palette();
    look.setColor(QPalette::Window, KitStyle::color(Color::bg, sheet));
    sheet->setPalette(look);
    // With auto-fill on, the palette's Window colour, set to bg, is painted behind the sheet.
    sheet->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);
    return column;
}

} // namespace SettingsText
