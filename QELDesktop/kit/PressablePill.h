#pragma once

#include <QObject>
#include <QVariantAnimation>

class QAbstractButton;
class QPainter;
class QRectF;

// The press feedback of the kit's pills: while the button is down it dims
// to 0.86 and shrinks to 0.97 about its centre, easing out over 0.12 s, and
// returns the same way. With reduce motion on it only dims, at once. Owned
// by the button it watches (a child object), so it ends with it.
class PressablePill final : public QObject {
    Q_OBJECT
public:
    explicit PressablePill(QAbstractButton& button);

    double scale() const;
    double opacity() const;
    // Sets the painter's transform and opacity for the whole look.
    void apply(QPainter& painter, const QRectF& bounds) const;

private:
    void press(bool down);

    QAbstractButton& button_;
    QVariantAnimation animation_;
    double progress_ = 0; // 0 at rest, 1 fully pressed
    bool shrink_ = true;
};
