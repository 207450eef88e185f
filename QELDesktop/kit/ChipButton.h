#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <functional>

// A small rounded chip that runs `tap` when clicked. Its title is its name
// for assistive technology. A plain chip is drawn in the accent (ink on a
// faint accent plate); a quiet one in the secondary text colour on the
// second card colour. Hover brightens the plate over 0.12 s (at once with
// reduce motion on). Main thread.
class ChipButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    enum class Look { plain, quiet };

    ChipButton(const QString& title, Look look, std::function<void()> tap, QWidget* parent = nullptr);

    bool quiet() const { return look_ == Look::quiet; }

    // How far the hover has come, 0 (away) to 1 (over the chip).
    double hoverLevel() const { return hoverLevel_; }

    QColor fg() const;
    QColor bg() const;
    QColor stroke() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void easeHover();

    Look look_;
    std::function<void()> tap_;
    double hoverLevel_ = 0;
    QVariantAnimation hoverAnimation_;
};
