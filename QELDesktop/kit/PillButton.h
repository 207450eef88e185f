#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>

class PressablePill;

// The program's one action button, in five looks. It fills the width it is
// offered (callers fix or bound it), is 28 points high times the text size,
// and draws its title in the `headline` role. A click runs `action` once;
// a disabled pill ignores clicks and shows its disabled colours, and never
// its hover colours. Inside the live-session card the quiet styles take
// their on-plate colours. Main thread.
class PillButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    enum class Style { primary, secondary, ghost, danger, live };

    PillButton(const QString& title, Style style, std::function<void()> action, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setStyle(Style style);

    // The colours as drawn now: lettering, fill and outline.
    QColor fg() const;
    QColor bg() const;
    QColor stroke() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool hot() const { return hovering() && isEnabled(); }

    Style style_;
    std::function<void()> action_;
    PressablePill* press_;
};
