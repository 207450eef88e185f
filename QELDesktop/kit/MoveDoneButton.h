#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>

// The small "Done" beside the step the live session stands on: a glyph
// and the word in the `callout` step, in a faint outlined rectangle. It
// draws and reports the press; the owner runs the step's completion and
// marks the button busy while it is in flight, which disables it and shows
// an ellipsis. At least 24 points high at any text size. Main thread.
class MoveDoneButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr double kMinHeight = 24;

    explicit MoveDoneButton(std::function<void()> tap, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    void setBusy(bool busy);

    // Lit: hovered and not busy.
    bool lit() const { return hovering() && !busy_; }
    // The symbol's name as drawn now.
    const char* glyph() const { return busy_ ? "ellipsis" : "checkmark"; }
    // The point size of the glyph and the word.
    int points() const;
    QColor glyphColor() const;
    QColor wordColor() const;
    QColor fill() const;
    QColor stroke() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::function<void()> tap_;
    bool busy_ = false;
};
