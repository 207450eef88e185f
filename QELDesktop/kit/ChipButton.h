#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>

// A small rounded chip that runs `tap` when clicked. Its title is its name
// for assistive technology. A plain chip is drawn in the accent (ink on a
// faint accent plate); a quiet one in the secondary text colour on the
// second card colour. Hover brightens the plate at once. Main thread.
class ChipButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    enum class Look { plain, quiet };

    ChipButton(const QString& title, Look look, std::function<void()> tap, QWidget* parent = nullptr);

    bool quiet() const { return look_ == Look::quiet; }

    QColor fg() const;
    QColor bg() const;
    QColor stroke() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hot() const { return hovering() && isEnabled(); }

    Look look_;
    std::function<void()> tap_;
};
