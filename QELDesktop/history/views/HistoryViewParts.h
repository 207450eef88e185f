#pragma once

#include "kit/KitLabel.h"
#include "kit/Palette.h"
#include "kit/Type.h"

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QMenu;

// The small pieces the History views share: labels in the kit's roles and
// sizes, symbols, the card surface, dividers and a clickable row. Main
// thread.
namespace HistoryViewParts {

QString text(const std::string& text);
// A menu title as a menu shows it literally ("&" doubled).
QString menuTitle(const std::string& title);
KitLabel* label(const std::string& text, Type::Role role, Palette::Color ink, QWidget* parent, bool wrap = true);
// The system face at `points` (before the text-size factor).
KitLabel* sized(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent, bool wrap = true);
// An upper-case caption: the micro role, heavy, tracked 0.6.
KitLabel* caption(const std::string& text, Palette::Color ink, QWidget* parent);
QLabel* symbol(const char* name, double points, Palette::Color ink, QWidget* parent, Type::Weight weight = Type::Weight::regular);
// A one-line text whose digits sit in cells of equal width, so times in a
// column line up.
QWidget* digits(const std::string& text, double points, Palette::Color ink, QWidget* parent);
// A small capsule badge ("Evaporated", "Set aside").
QWidget* badge(const std::string& text, QWidget* parent);

} // namespace HistoryViewParts

// A rounded card (radius 10) on a fill, outlined in the line colour when
// asked. Display only.
class HistoryCard final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryCard(Palette::Color fill, bool outlined, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette::Color fill_;
    bool outlined_;
};

// A 1-point line in the hair colour, inset from the leading edge.
class HistoryHairline final : public QWidget {
    Q_OBJECT
public:
    HistoryHairline(int inset, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int inset_;
};

// A row that answers a click anywhere in it and shows a context menu.
// Assistive tools see one button named by `name`, its default action the
// click. Drawn as a card when asked.
class HistoryClickRow final : public QWidget {
    Q_OBJECT
public:
    HistoryClickRow(const QString& name, bool card, QWidget* parent = nullptr);

    QString name() const { return name_; }
    std::function<void()> onClick;
    // The menu to show, or none for a row without items; the row shows and
    // deletes it.
    std::function<QMenu*(QWidget* parent)> menu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString name_;
    bool card_;
};
