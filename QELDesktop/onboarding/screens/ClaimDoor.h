#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>

// The claim screen's large call to action: a filled capsule with its title,
// lighter while the pointer is over it. Main thread.
class ClaimDoor final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    ClaimDoor(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
