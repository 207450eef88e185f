#pragma once

#include <QRect>
#include <QWidget>

#include <vector>

// A frameless window the window manager never sees (override-redirect): the
// one kind that covers a focused full-screen window and every desktop. No
// key or close request closes it; only its owner does. `Focus::never`
// windows show without activating and never take the keyboard.
class UnmanagedWindow : public QWidget {
public:
    enum class Focus { takes, never };
    enum class Ground { opaque, translucent };

    UnmanagedWindow(const QString& name, Focus focus, Ground ground);

    // Where the pointer lands on this window, in its own coordinates; the
    // rest lets presses and motion through to what lies beneath. Empty: none.
    void setInputRegion(const std::vector<QRect>& rects);

    // Whether a compositing manager blends windows (translucency and fades
    // show); without one the window is drawn over a solid ground.
    static bool compositorPresent();

protected:
    void closeEvent(QCloseEvent* event) override;
};
