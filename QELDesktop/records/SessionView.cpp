/*
 * Answers whether the live session is paused and which backend states count as protected.
 */
#include "records/SessionView.h"

#include <algorithm>

bool SessionView::Active::isPaused() const
{
    if (state == "paused") return true;
    return std::any_of(pauses.begin(), pauses.end(), [](const PauseSpan& p) { return !p.resumedAt; });
}

const std::set<std::string>& SessionView::Shield::enforcingStates()
{
    // Built once on the first call and shared after that. States are compared as exact strings.
    static const std::set<std::string> states{"active", "possible_drift", "drift_confirmed", "stuck", "recovering"};
    return states;
}
