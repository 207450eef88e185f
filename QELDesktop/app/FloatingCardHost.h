#pragma once

#include "session/FinishPlace.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

class Appearance;
class FloatingWindow;
class QWidget;
class TextScale;
class WorkspaceTrace;

// Shows one floating card at a time under an anchor: the close-out screen
// and the prompt that puts a kept workspace back. The card is at least
// 320 × 160 at first, then follows its content's own size under the same
// anchor, inside the screen. Main thread.
class FloatingCardHost {
public:
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 160;

    FloatingCardHost(TextScale& scale, Appearance& appearance, WorkspaceTrace& trace);
    ~FloatingCardHost();
    FloatingCardHost(const FloatingCardHost&) = delete;
    FloatingCardHost& operator=(const FloatingCardHost&) = delete;

    // Makes the card's content with `build` (again when the text size
    // changes) and shows it under `anchor`; a card already up goes away
    // first without calling `onClosed`. `title` names the card in the trace
    // log only.
    void show(std::function<QWidget*()> build, const FinishPlace::Anchor& anchor, const std::string& title);
    // Takes the card down; with `notify`, calls `onClosed` once.
    void close(bool notify);

    FloatingWindow* panel() const { return panel_; }
    const std::optional<FinishPlace::Anchor>& anchor() const { return anchor_; }
    // Called once when the card goes away with notice (closed with notify,
    // or closed by the user); cleared before it is called.
    std::function<void()> onClosed;

private:
    void closedByWindow();

    TextScale& scale_;
    Appearance& appearance_;
    WorkspaceTrace& trace_;
    QPointer<FloatingWindow> panel_;
    std::string title_;
    std::optional<FinishPlace::Anchor> anchor_;
};
