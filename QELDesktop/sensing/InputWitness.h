#pragma once

#include "platform/Clock.h"
#include "platform/InputActivity.h"

#include <memory>
#include <mutex>
#include <optional>

// The program's own record of input: the time of the last key press, click
// or scroll it saw, and of the last key press. A second opinion beside the
// system's counter, which can go stale. Its stamps may be written from the
// input thread and read from any thread. Owned through a shared_ptr.
class InputWitness : public std::enable_shared_from_this<InputWitness> {
public:
    explicit InputWitness(const Clock& clock) : clock_(clock) {}

    // Starts witnessing through `input`, once; later calls do nothing.
    void install(InputActivity& input);

    void record(InputKind kind, WallTime at);

    std::optional<WallTime> lastAny() const;
    std::optional<WallTime> lastKey() const;

    // Age of the last stamp at `now`, never negative; +infinity when
    // nothing was witnessed.
    Seconds sinceAny(WallTime now) const;

private:
    const Clock& clock_;
    mutable std::mutex lock_;
    std::optional<WallTime> lastAny_;
    std::optional<WallTime> lastKey_;
    bool installed_ = false;
};
