#pragma once

#include "kit/Palette.h"
#include "kit/Type.h"

#include <QString>
#include <QWidget>

// A short line of text whose digits sit in equal cells (a seconds
// counter, a count), so it does not jitter as it changes; at least
// `minWidth` points wide, aligned within that width. Main thread.
class FixedDigitsLine final : public QWidget {
    Q_OBJECT
public:
    FixedDigitsLine(double points, Palette::Color ink, double minWidth, Qt::Alignment align, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setInk(Palette::Color ink);
    void setWeight(Type::Weight weight);
    QString text() const { return text_; }
    // The ink's opacity, for a line that fades in or out.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont lineFont() const;

    double points_;
    Palette::Color ink_;
    Type::Weight weight_ = Type::Weight::regular;
    double minWidth_;
    Qt::Alignment align_;
    QString text_;
    double opacity_ = 1;
};
