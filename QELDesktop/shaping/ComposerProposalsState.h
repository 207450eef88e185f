#pragma once

#include "platform/Signal.h"
#include "platform/WeakGuard.h"

#include <optional>
#include <string>

// What the composer's proposal review keeps beside the shaping model: the
// witness name, the waiting answer, whether the extra rows are open and the
// invitation still to send. It outlives the review panel, so an add or an
// invitation that completes after the panel went writes here, and a pending
// invitation survives the add that empties the proposals. Main thread;
// `changed` fires once per change.
struct ComposerProposalsState {
    struct Invite {
        std::string name;
        std::optional<std::string> title;
        bool operator==(const Invite&) const = default;
    };

    std::string witnessName;
    std::optional<bool> awaited;
    bool showExtras = false;
    std::optional<Invite> pendingInvite;
    bool inviteWorking = false;
    std::optional<std::string> inviteError;

    Signal<> changed;

    // Applies `edit` and announces it.
    template <typename Edit>
    void update(Edit&& edit)
    {
        edit(*this);
        changed.notify();
    }

    // Late completions check it; last, so it dies first.
    LifetimeToken lifetime;
};
