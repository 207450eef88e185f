#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>

// A selectable capsule. The caller owns the selection: a click runs
// `action`, and the caller rebuilds or re-marks the chip. Assistive
// technology reads it as a button that is checked while selected. No press
// feedback, hover without animation. Main thread.
class FilterChip final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    FilterChip(const QString& title, bool selected, std::function<void()> action, QWidget* parent = nullptr);

    bool selected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    QColor fg() const;
    QColor bg() const;
    QColor stroke() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {} // only the caller changes the selection
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool hot() const { return hovering() && isEnabled(); }

    std::function<void()> action_;
};
