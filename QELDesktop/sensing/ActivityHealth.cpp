/*
 * Tracks two sensing health signals and reports only changes. checkAXHealth reads trust on the
 * calling thread and asks the reader's queue whether element reads work. Both answers come back on
 * the main queue, where judgeAXHealth compares them with the last values. noteCounterHealth
 * reports once per run when the system counter says no input for five minutes while the program's
 * own witness saw input within the last minute.
 */
#include "sensing/ActivityHealth.h"

#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr Seconds kStaleCounter = 300s;
constexpr Seconds kRecentWitness = 60s;

} // namespace

void ActivityHealth::checkAXHealth()
{
    const bool trusted = trust_.isTrusted();
    // Without a reader the bus counts as unreadable.
    if (!reader_) return judgeAXHealth(trusted, false);
    reader_->queue().async([reader = reader_, &queue = queue_, trusted,
                            done = lifetime_.guard([this](bool trusted, bool readable) { judgeAXHealth(trusted, readable); })] {
        const bool readable = reader->available();
        queue.post([done, trusted, readable]() mutable { done(trusted, readable); });
    });
}

void ActivityHealth::judgeAXHealth(bool trusted, bool readable)
{
    // Neither signal changed: nothing is reported, notified or refreshed.
    if (trusted == lastTrusted_ && readable == lastReadable_) return;
    if (trusted != lastTrusted_ && hooks_.signedIn && hooks_.signedIn() && hooks_.reportMilestone) {
        hooks_.reportMilestone("mac_permission", {{"which", "accessibility"}, {"granted", trusted}});
    }
    // Only a true-to-false change counts as lost; regaining access refreshes the icon but posts no
    // notification.
    const bool lost = (lastTrusted_ && !trusted) || (lastReadable_ && !readable);
    if (lost && hooks_.notificationsDeliverable && hooks_.notificationsDeliverable() && hooks_.postNotification) {
        hooks_.postNotification(kDegradedId, kDegradedTitle, kDegradedBody);
    }
    if (hooks_.refreshStatusIcon) hooks_.refreshStatusIcon();
    lastTrusted_ = trusted;
    lastReadable_ = readable;
}

void ActivityHealth::noteCounterHealth()
{
    if (counterStaleReported_) return; // one report per run
    const Seconds counter = clocks_.counterSinceAnyInput();
    const Seconds witness = clocks_.witness().sinceAny(clock_.now());
    // A non-finite counter is ignored. A report needs counter ≥ 300 s and witness < 60 s: for
    // example, counter 420 s with witness 12 s reports, while witness 90 s does not.
    if (!std::isfinite(counter.count()) || counter < kStaleCounter || witness >= kRecentWitness) return;
    // The flag is set before the signed-in check, so a stale counter seen while signed out is not
    // reported later in the run either.
    counterStaleReported_ = true;
    if (hooks_.signedIn && hooks_.signedIn() && hooks_.reportMilestone) {
        hooks_.reportMilestone("mac_idle_counter_stale", {{"counterSeconds", static_cast<std::int64_t>(counter.count())},
                                                          {"witnessSeconds", static_cast<std::int64_t>(witness.count())}});
    }
}
