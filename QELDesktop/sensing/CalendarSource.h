#pragma once

#include "platform/Signal.h"
#include "sensing/CalendarSpan.h"

#include <functional>
#include <string>
#include <vector>

// The numbers match the system calendar's authorisation raw values, which
// settings and records speak in.
enum class CalendarAuthorization { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

// The user's calendars, as spans only. Main thread, and it never waits on
// a disk: a source that reads files reads them elsewhere and answers from
// what it last read, the way a system calendar store answers from memory.
class CalendarSource {
public:
    virtual ~CalendarSource() = default;

    virtual CalendarAuthorization authorization() = 0;
    // Asks for full access; `completion` gets the answer on any thread.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
    // Every event of every calendar that overlaps [from, to) (see
    // CalendarSpan::overlaps), in the calendars' own order.
    virtual std::vector<CalendarSpan> events(WallTime from, WallTime to) = 0;

    // A calendar file access would read, for a consent dialog of our own
    // where the desktop has no calendar permission.
    struct File {
        std::string path;
        bool readable = false;
        bool named = false; // added by the user
        bool operator==(const File&) const = default;
    };
    // The files, on the main thread; none where a system store keeps the
    // calendars.
    virtual void listFiles(std::function<void(std::vector<File>)> done) { done({}); }
    // Adds a file the user chose to those read.
    virtual void addFile(const std::string& path) { (void)path; }

    // What the calendars hold, or whether they can be read, has changed
    // since the last answers (main thread).
    [[nodiscard]] Subscription onChanged(std::function<void()> handler) { return changed_.subscribe(std::move(handler)); }

protected:
    void notifyChanged() { changed_.notify(); }

private:
    Signal<> changed_;
};
