#pragma once

#include "kit/Palette.h"

#include <QMargins>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// A box of the start sheet: its items in a column on a rounded rectangle
// (continuous corners) filled with one palette colour and, when given,
// outlined 1 point wide with another. Main thread.
class StartSheetCard : public QWidget {
    Q_OBJECT
public:
    StartSheetCard(Palette::Color fill, std::optional<Palette::Color> stroke, double radius, QMargins padding, int spacing,
        QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    // The fill's opacity, for the faint plate behind a row to fix.
    void setFillOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette::Color fill_;
    std::optional<Palette::Color> stroke_;
    double radius_;
    double fillOpacity_ = 1.0;
    QVBoxLayout* body_;
};
