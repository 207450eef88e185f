#pragma once

#include "kit/Palette.h"

#include <QWidget>
#include <optional>

// A label and its value on one baseline: the label in the accent ink,
// never wrapped, in a column at least `labelWidth` points wide (scaled with
// the text size) so stacked lines align their values. Fact lines stacked in
// one parent share the widest of their columns, so a label that outgrows
// the minimum moves every value of the stack, not only its own. The value
// wraps onto as many lines as it needs, or at most `lineLimit` (the rest cut
// with an ellipsis). Display only.
class FactLine final : public QWidget {
    Q_OBJECT
public:
    FactLine(const QString& label, const QString& value, QWidget* parent = nullptr, double labelWidth = 76,
             Palette::Color valueInk = Palette::Color::text2, std::optional<int> lineLimit = std::nullopt);

    QString label() const { return label_; }
    QString value() const { return value_; }
    // The value as drawn at the widget's width, one entry per line.
    QStringList valueLines() const;
    // Where the value starts, from the widget's left edge.
    int valueLeft() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int ownColumn() const;
    QStringList linesAt(int width) const;

    QString label_;
    QString value_;
    double labelWidth_;
    Palette::Color valueInk_;
    std::optional<int> lineLimit_;
};
