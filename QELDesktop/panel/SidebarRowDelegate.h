#pragma once

#include <QImage>
#include <QStyledItemDelegate>
#include <map>
#include <tuple>

// Draws one section row of the sidebar: the symbol and title in the
// `navLabel` size, the selection as a soft rounded fill, and on the Today
// row the badge at the trailing edge in its own colour, in rounded
// semibold digits of equal width. Rows are one pitch (32 points times the
// text size) high. Main thread.
class SidebarRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Item data beyond the title (Qt::DisplayRole).
    enum Role { symbolRole = Qt::UserRole + 1, badgeRole, badgeInkRole, sectionRole };

    SidebarRowDelegate(double factor, QObject* parent = nullptr)
        : QStyledItemDelegate(parent)
        , factor_(factor)
    {
    }

    static int pitch(double factor);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The symbol as drawn for (name, points, pixel ratio, ink): the Today row repaints
    // every second during a session, and drawing an SVG each time is most
    // of the window's idle work. A handful of entries; cleared if it grows.
    using SymbolKey = std::tuple<QString, int, qreal, QRgb>;
    const QImage& symbolImage(const QString& name, int points, const QColor& ink, qreal pixelRatio) const;

    double factor_;
    mutable std::map<SymbolKey, QImage> symbols_;
};
