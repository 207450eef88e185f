#pragma once

#include "kit/Palette.h"

#include <QWidget>

// A rounded plate behind a part of the close-out: continuous corners, a
// palette fill and a one-point outline. Its layout is the caller's.
class CloseOutPlate final : public QWidget {
    Q_OBJECT
public:
    CloseOutPlate(double radius, Palette::Color fill, Palette::Color stroke, QWidget* parent = nullptr);

    void setColors(Palette::Color fill, Palette::Color stroke);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    Palette::Color fill_;
    Palette::Color stroke_;
};
