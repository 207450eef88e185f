#pragma once

#include "kit/Palette.h"
#include "kit/Type.h"

#include <QLabel>
#include <QVariantAnimation>

// A figure in fixed-width digit cells (the kit's face has no tabular
// digits of its own) at a base size and weight, in a palette colour. When a
// whole number changes to another the drawn figure counts to it; other
// texts, and every change under reduce motion, land at once. The label's
// text is always the final one, so assistive tools read the value.
class RollingNumber final : public QLabel {
    Q_OBJECT
public:
    RollingNumber(double points, Type::Weight weight, Palette::Color ink, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setFigure(const QString& figure);
    QString drawn() const { return drawn_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The face the figure is drawn in, at the widget's text size.
    QFont figureFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double points_;
    Type::Weight weight_;
    Palette::Color ink_;
    Qt::Alignment alignment_;
    QString drawn_;
    QVariantAnimation roll_;
};
