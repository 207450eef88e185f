#pragma once

#include "records/StuckReason.h"

#include <QAbstractButton>
#include <functional>

// One reason of the stuck card: its label in a small outlined pill, lit in
// the accent when it is the chosen reason, at half strength when disabled.
// Kept at its natural size. Main thread.
class StuckPill final : public QAbstractButton {
    Q_OBJECT
public:
    StuckPill(StuckReason reason, bool on, bool disabled, std::function<void()> tap, QWidget* parent = nullptr);

    StuckReason reason() const { return reason_; }
    bool on() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont pillFont() const;

    StuckReason reason_;
    bool on_;
};
