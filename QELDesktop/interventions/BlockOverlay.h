#pragma once

#include "platform/Signal.h"
#include "platform/WeakGuard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OverlayPanelFactory;
class OverlayPlate;
class ScreenInfo;

// The full-screen block of a live session: one plate on every screen that
// names the work and offers "Back to work" or a held override. The drift
// monitor owns one for its life, shows it with a content record and a
// callback, and hides it. Main thread only.
//
// Each shown block delivers at most one action to its callback, after its
// plates are gone and after the visibility signal; a later `show` replaces
// the callback, so an earlier block's callback never fires. A block asked
// for while no screen is attached comes up when a screen arrives.
class BlockOverlay {
public:
    enum class Action { back, override };

    // What the plate shows; private to the overlay and its owner.
    struct Content {
        std::string title; // travels with the block; the plate does not show it
        std::string message;
        std::string commitment; // the plate's headline
        std::optional<std::string> firstMove;
        std::string context; // the status line under the headline; shown when not empty
        std::string witness; // empty when there is none
        double overrideHold = 5; // seconds the override must be held

        bool operator==(const Content&) const = default;
    };

    using ActionHandler = std::function<void(Action)>;

    BlockOverlay(ScreenInfo& screens, OverlayPanelFactory& factory);
    ~BlockOverlay();
    BlockOverlay(const BlockOverlay&) = delete;
    BlockOverlay& operator=(const BlockOverlay&) = delete;

    // Puts up the block on every screen. Showing while shown first hides,
    // so observers hear hidden and then shown.
    void show(Content content, ActionHandler onAction);
    // Takes the block down; hiding while hidden tells nobody.
    void hide();
    // A new status line for the block that is up (the time left moves on);
    // the plates stay up and tell nobody. Nothing without a block.
    void setContext(std::string context);

    bool isVisible() const { return visible_; }
    const std::optional<Content>& content() const { return content_; }

    // Fires after `isVisible` took a new value; never for a rebuild that
    // keeps the block up.
    [[nodiscard]] Subscription onVisibilityChanged(std::function<void(bool visible)> handler)
    {
        return visibilityChanged_.subscribe(std::move(handler));
    }

private:
    void build();
    void screensChanged();
    void deliver(std::uint64_t block, Action action);
    void setVisible(bool visible);

    ScreenInfo& screens_;
    OverlayPanelFactory& factory_;
    std::vector<std::unique_ptr<OverlayPlate>> plates_;
    bool visible_ = false;
    ActionHandler onAction_;
    std::optional<Content> content_;
    // Counts shown blocks, so a plate action that lands after its block was
    // replaced reaches nobody.
    std::uint64_t block_ = 0;
    Signal<bool> visibilityChanged_;
    Subscription screensSubscription_;
    LifetimeToken lifetime_;
};
