#pragma once

#include "platform/Clock.h"
#include "store/ZelkorDid.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SessionStore;

// Owns the per-session event log: loads it once at creation, saves the
// whole record after every change. Main thread only; saves run on the
// caller, synchronously.
class ZelkorDidLog {
public:
    using Load = std::function<std::optional<ZelkorDid>()>;
    using Save = std::function<void(const ZelkorDid&)>;

    // `load` runs once, here; nothing gives the empty record.
    ZelkorDidLog(const Load& load, Save save, const Clock& clock);

    // Bound to zelkordid.json in the store's folder; keeps the store alive.
    // A file that does not decode reads as empty and is set aside by the
    // first save.
    ZelkorDidLog(std::shared_ptr<SessionStore> store, const Clock& clock);

    const ZelkorDid& record() const { return record_; }

    // Adds an event at `at` (now when absent) and saves, added or not.
    void note(ZelkorDid::Kind kind, const std::optional<std::string>& detail = std::nullopt,
        std::optional<WallTime> at = std::nullopt);

    // Binds the log to the live session. A new id drops the old entries and
    // adds `started` at `startedAt` (now when absent); the same id does
    // nothing.
    void meet(const std::string& sessionId, std::optional<WallTime> startedAt);

    // Sign-out: no session, no entries.
    void clear();

private:
    ZelkorDid record_;
    Save save_;
    const Clock& clock_;
};
