#pragma once

#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class MainQueue;
class WorkspaceTrace;

// The wash over every screen while a workspace is prepared or put back:
// it takes the clicks so none lands in a window that is moving, and says
// why. Once up it stays at least 0.6 s; it never stays more than 30 s,
// since it holds every click of every screen. The delegate decides when it
// shows; this keeps the timing. Main thread only.
class WorkspaceWaitOverlay {
public:
    enum class Kind { preparing, restoring };

    // One screen's panel; destroying it takes it down.
    class Plate {
    public:
        virtual ~Plate() = default;
        virtual bool visible() const = 0;
    };
    // Puts one plate on each screen attached now, in screen order.
    using PutUp = std::function<std::vector<std::unique_ptr<Plate>>(Kind)>;

    static constexpr Seconds kMinimum{0.6};
    static constexpr Seconds kLongest{30.0};

    WorkspaceWaitOverlay(MainQueue& queue, const Clock& clock, WorkspaceTrace& trace, PutUp putUp);
    ~WorkspaceWaitOverlay();
    WorkspaceWaitOverlay(const WorkspaceWaitOverlay&) = delete;
    WorkspaceWaitOverlay& operator=(const WorkspaceWaitOverlay&) = delete;

    static std::string_view word(Kind kind) { return kind == Kind::preparing ? "preparing" : "restoring"; }
    static std::string_view title(Kind kind) { return kind == Kind::preparing ? "Putting the rest away." : "Putting it back."; }
    static constexpr std::string_view kLine = "A moment. Clicking or swiping now can interrupt it.";

    void show(Kind kind);
    // Down now, or when it has been up kMinimum; repeated calls aim at the
    // same moment.
    void hide();

    std::optional<Kind> shownKind() const { return shownKind_; }
    std::size_t plateCount() const { return plates_.size(); }
    bool hidePending() const { return pendingHide_.pending(); }

private:
    void tearDown();

    MainQueue& queue_;
    const Clock& clock_;
    WorkspaceTrace& trace_;
    PutUp putUp_;
    std::vector<std::unique_ptr<Plate>> plates_;
    std::optional<Kind> shownKind_;
    std::optional<MonoTime> shownAt_;
    TimerHandle pendingHide_; // at most one; members, so their work may capture `this`
    TimerHandle longest_;
};
