#pragma once

#include "session/FinishPlace.h"

#include <QWidget>
#include <functional>

// A card that floats over whatever the user works in: a managed tool
// window without frame, above other windows, on every desktop and off the
// taskbar, which may take typing when the user clicks into it. It hosts one
// content widget and reports when that content's fitting size changes.
// Frames are given with the origin at the bottom left of the primary
// screen, y up, and converted here. Main thread.
class FloatingWindow final : public QWidget {
    Q_OBJECT
public:
    explicit FloatingWindow(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // The content's own size, before any minimum.
    QSize fittingSize() const;
    // Places the window at `frame` (y up).
    void place(const FinishPlace::Rect& frame);
    // The window's frame, y up.
    FinishPlace::Rect frameUp() const;

    // Called, later on the main queue, with a changed fitting size.
    std::function<void(QSize)> onFittingChange;
    // Called when the window closes by any means.
    std::function<void()> onClose;
    // Asked before the user's close; false keeps the card up.
    std::function<bool()> mayClose;

    // The primary screen's rectangle, y down, that frames are converted
    // against, as the screen seam converts them.
    static QRect primaryGeometry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void reportFitting();
    void askStickyOnEveryDesktop();

    QWidget* content_;
    QSize reported_;
    bool reportQueued_ = false;
};
