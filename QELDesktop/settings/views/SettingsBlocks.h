#pragma once

#include "kit/Palette.h"

#include <QWidget>
#include <optional>
#include <string>

class KitLabel;
class QLayout;
class QVBoxLayout;

// The settings' building blocks. A tile (`SettingsTile`, the settings tile
// look: padded, full width, on the card surface) holds a row; a group is a
// caption over tiles; a row is a title with a control at its trailing
// edge and an optional footnote; a block row stacks its content under the
// title. Every colour comes from the caller. Main thread.
class SettingsTile : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTile(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

class SettingsGroup final : public QWidget {
    Q_OBJECT
public:
    SettingsGroup(const QString& title, Palette::Color tint, QWidget* parent = nullptr);
    void addTile(QWidget* tile);
    // The caption as drawn (upper-cased).
    QString caption() const;

private:
    KitLabel* caption_;
    QVBoxLayout* tiles_;
};

class SettingsRow final : public SettingsTile {
    Q_OBJECT
public:
    // `control` may be null: the title tile still spans the width.
    SettingsRow(const QString& title, std::optional<QString> footnote, Palette::Color tint, QWidget* control, QWidget* parent = nullptr,
        Palette::Color footnoteTint = Palette::Color::text3);
    KitLabel* title() const { return title_; }
    KitLabel* footnote() const { return footnote_; }

private:
    KitLabel* title_;
    KitLabel* footnote_ = nullptr;
};

class SettingsBlockRow final : public SettingsTile {
    Q_OBJECT
public:
    SettingsBlockRow(const QString& title, std::optional<QString> footnote, Palette::Color tint, QWidget* parent = nullptr);
    // Content goes between the title and the footnote, top to bottom.
    void addContent(QWidget* content);

private:
    QVBoxLayout* content_;
};

namespace SettingsText {
// A short value on one line: system face, medium, 12 scaled.
KitLabel* value(const QString& text, Palette::Color tint, QWidget* parent = nullptr);
// The line under a tile, and a free-standing pane note drawn the same:
// system face, regular, 12 scaled, wrapping.
KitLabel* footnote(const QString& text, Palette::Color tint, QWidget* parent = nullptr);
KitLabel* paneNote(const QString& text, Palette::Color tint, QWidget* parent = nullptr);
// A caption above a field or list inside a tile.
KitLabel* paneLabel(const QString& text, QWidget* parent = nullptr);
// A sheet's head: its title in bold at the card size, then the program's
// version line at the trailing edge.
QLayout* sheetHeader(const QString& title, const std::string& version, QWidget* parent);
// A sheet drawn on the window ground, `width` points wide, padded by
// `inset` with `spacing` between its blocks; the column to fill.
QVBoxLayout* sheetColumn(QWidget* sheet, int width, int inset, int spacing);
} // namespace SettingsText
