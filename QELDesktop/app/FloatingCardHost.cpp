/*
 * Keeps at most one floating card on screen, built from a content factory under an anchor. `show`
 * first takes down any card already up, then sizes the new one to at least the minimum and places
 * it with `FinishPlace::frame`. After that, each fitting-size report from the window places it
 * again under the same anchor. The card goes away through `close` or, when the user closes it,
 * through `closedByWindow`. Both clear `panel_` and `anchor_` and hand `onClosed` out once.
 */
#include "app/FloatingCardHost.h"

#include "app/FloatingWindow.h"
#include "kit/KitStyle.h"
#include "kit/TextSized.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <QPalette>
#include <cstdio>

namespace {

std::string rectText(const FinishPlace::Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", r.x, r.y, r.width, r.height);
    return text;
}

} // namespace

FloatingCardHost::FloatingCardHost(TextScale& scale, Appearance& appearance, WorkspaceTrace& trace)
    : scale_(scale), appearance_(appearance), trace_(trace)
{
}

FloatingCardHost::~FloatingCardHost()
{
    if (panel_) {
        // `onClose` is dropped first so the window can no longer call back into this host while it
        // is torn down.
        panel_->onClose = nullptr;
        delete panel_.data();
    }
}

void FloatingCardHost::show(std::function<QWidget*()> build, const FinishPlace::Anchor& anchor, const std::string& title)
{
    // Without notice, so replacing a card never calls the previous card's `onClosed`.
    close(false);
    anchor_ = anchor;
    title_ = title;
    auto* root = new TextSized(scale_, appearance_, std::move(build));
    auto* window = new FloatingWindow(root);
    window->setWindowTitle(QString::fromStdString(title));
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, KitStyle::color(Palette::Color::bg, root));
    window->setPalette(palette);

    const QSize measured = window->fittingSize();
    // Only the first frame is held to the minimum. A measured 280 × 400 becomes 320 × 400; later
    // reports use the content's own size.
    const QSize first = measured.expandedTo(QSize(kMinWidth, kMinHeight));
    window->onFittingChange = [this, window = QPointer<FloatingWindow>(window)](QSize size) {
        // Ignores reports from a window that is gone or replaced, from a card already closed, and
        // from a height of 1 or less, which comes before any real layout.
        if (!window || window != panel_ || !anchor_ || size.height() <= 1) return;
        window->place(FinishPlace::frame(size.width(), size.height(), *anchor_));
    };
    window->onClose = [this, window = QPointer<FloatingWindow>(window)] {
        if (window && window == panel_) closedByWindow();
    };
    window->place(FinishPlace::frame(first.width(), first.height(), anchor));
    panel_ = window;
    window->show();
    window->raise();
    window->activateWindow();
    trace_.log("card", "{} shown at {} (measured {}x{}), visible={}", title, rectText(window->frameUp()), measured.width(), measured.height(),
               window->isVisible() ? 1 : 0);
}

void FloatingCardHost::close(bool notify)
{
    if (!panel_) return;
    trace_.log("card", "{} closed (notify={})", title_, notify ? 1 : 0);
    FloatingWindow* window = panel_;
    // State and callbacks are cleared before the window is hidden, so nothing from the old window
    // reaches this host again.
    panel_ = nullptr;
    anchor_.reset();
    window->onClose = nullptr;
    window->onFittingChange = nullptr;
    window->hide();
    // A deferred delete, since `close` may run from inside one of the window's own events.
    window->deleteLater();
    if (!notify) return;
    // Moved out and cleared before the call, so a callback that shows a new card and sets a new
    // `onClosed` keeps it, and the old one runs only once.
    auto closed = std::move(onClosed);
    onClosed = nullptr;
    if (closed) closed();
}

// Reached from the window's own close event, so the window is deleted later rather than while its
// event is still running.
void FloatingCardHost::closedByWindow()
{
    FloatingWindow* window = panel_;
    panel_ = nullptr;
    anchor_.reset();
    if (window) window->deleteLater();
    auto closed = std::move(onClosed);
    onClosed = nullptr;
    if (closed) closed();
}
