/*
 * Serves calendar spans from a vector that a test fills, counting each fetch, and holds an access
 * request until answer() resolves it. answer() sets the authorisation to full access or denied
 * before it runs the stored completion; change() fires the base class's change notification.
 */
#pragma once

#include "sensing/CalendarSource.h"

// Calendar events and an authorisation set by the test. A request for
// access is answered when the test calls answer().
class FakeCalendarSource final : public CalendarSource {
public:
    CalendarAuthorization authorization() override { return status; }
    void requestAccess(std::function<void(bool)> completion) override { pendingRequest = std::move(completion); }
    std::vector<CalendarSpan> events(WallTime from, WallTime to) override
    {
        ++fetches;
        std::vector<CalendarSpan> out;
        for (const auto& span : spans) {
            // Only spans that overlap the requested window are returned, in the order they are
            // stored.
            if (span.overlaps(from, to)) out.push_back(span);
        }
        return out;
    }

    void change() { notifyChanged(); }

    void answer(bool granted)
    {
        status = granted ? CalendarAuthorization::fullAccess : CalendarAuthorization::denied;
        // The completion is moved out and cleared before it runs, so a completion that asks for
        // access again has its new request stored rather than lost.
        auto completion = std::move(pendingRequest);
        pendingRequest = nullptr;
        if (completion) completion(granted);
    }

    CalendarAuthorization status = CalendarAuthorization::fullAccess;
    std::vector<CalendarSpan> spans;
    int fetches = 0;
    std::function<void(bool)> pendingRequest;
};
