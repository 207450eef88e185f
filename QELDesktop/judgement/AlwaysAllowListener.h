#pragma once

#include <string>

// Who hears that the user's always-allow list changed, so that a running
// session sees the change at once: the drift monitor. Called on the main
// thread after the backend answered.
class AlwaysAllowListener {
public:
    virtual ~AlwaysAllowListener() = default;

    // The backend stored an answer for the subject key (a refused subject
    // counts as declined: allowed and browser false).
    virtual void noteAlwaysAnswered(const std::string& subject, bool allowed, bool browser) = 0;
    // The backend confirmed a removal; the subject is as the caller gave it.
    virtual void noteAlwaysRemoved(const std::string& subject) = 0;
};
