#pragma once

#include "kit/Palette.h"

#include <QWidget>

// A dot and a capitalised marker in one colour on a soft plate of the same
// colour. The label is shown as given; callers choose its words and case.
class StatusBadge final : public QWidget {
    Q_OBJECT
public:
    StatusBadge(const QString& label, Palette::Color color, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void set(const QString& label, Palette::Color color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    Palette::Color color_;
};
