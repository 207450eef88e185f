#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <QVariantAnimation>

// The kit's on/off switch: a capsule track in the accent when on, with a
// round knob that slides across (at once with reduce motion on). It is a
// checkable button, so the keyboard's space bar flips it and assistive
// technology reads its checked state; `toggled` reports every flip.
class KitSwitch final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    explicit KitSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QColor track() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slide();

    double position_ = 0; // 0 off, 1 on
    QVariantAnimation animation_;
};
