/*
 * Sends a periodic presence row for the signed-in user and decides whether it may carry an
 * active_at time. start() beats once and then every kTick on the main queue; each tick may also
 * reload presence and calls the checkAXHealth hook. presenceActiveAt allows active_at only under a
 * flag, after recent input and outside a back-off after a refusal. beatPresence sends through the
 * token gate. When a row with active_at fails, it sends again without it to learn whether
 * active_at itself was refused.
 */
#include "account/PresenceBeat.h"

#include "account/TokenGate.h"
#include "backend/BackendRefusal.h"
#include "store/FeatureFlags.h"
#include "backend/SupabaseClient.h"
#include "platform/WeakGuard.h"

#include <limits>

namespace {

constexpr const char* kPresenceDevice = TokenGate::kDevice;

} // namespace

PresenceBeat::PresenceBeat(TokenGate& gate, SupabaseClient& supa, const UserDefaults& defaults, MainQueue& queue, const Clock& clock)
    : gate_(gate), supa_(supa), defaults_(defaults), queue_(queue), clock_(clock)
{
}

void PresenceBeat::start()
{
    beatPresence();
    if (hooks.reloadPresence && !(hooks.phoneEverSeen && hooks.phoneEverSeen())) hooks.reloadPresence();
    // The timer captures `this`; stop() cancels it.
    timer_ = queue_.every(kTick, [this] { tick(); });
}

void PresenceBeat::stop() { timer_.cancel(); }

void PresenceBeat::tick()
{
    beatPresence();
    // Once a phone has been seen, the list is no longer reloaded here.
    if (hooks.reloadPresence && !(hooks.phoneEverSeen && hooks.phoneEverSeen())) hooks.reloadPresence();
    if (hooks.checkAXHealth) hooks.checkAXHealth();
}

std::optional<WallTime> PresenceBeat::presenceActiveAt(WallTime now) const
{
    if (!FeatureFlags::flag(defaults_, "ZelkorPickupAsks", true)) return std::nullopt;
    const double idle = hooks.secondsSinceAnyInput ? hooks.secondsSinceAnyInput() : std::numeric_limits<double>::infinity();
    // With no input hook, idle is infinite and active_at is left out; a negative or NaN idle fails
    // this test too.
    if (!(idle >= 0 && idle < kRecentInput.count())) return std::nullopt;
    if (!presenceActiveRefusedAt_) return now;
    // After a refusal, active_at is withheld until kRefusalBackOff has passed since it was
    // refused.
    if (now - *presenceActiveRefusedAt_ >= kRefusalBackOff) return now;
    return std::nullopt;
}

void PresenceBeat::beatPresence()
{
    const auto userId = gate_.userId();
    // With no signed-in user, nothing is sent.
    if (!userId) return;
    const auto liveBlock = hooks.activeBlockLabel ? hooks.activeBlockLabel() : std::nullopt;
    const auto activeAt = presenceActiveAt(clock_.now());
    gate_.ensureFreshToken([weak = weak_from_this(), userId = *userId, liveBlock, activeAt](TokenGate::TokenResult token) {
        auto self = weak.lock();
        if (!self || !token.ok()) return; // the next tick tries again
        self->supa_.upsertPresence(userId, kPresenceDevice, liveBlock, activeAt, token.value(),
            weakGuard(self, [userId, liveBlock, activeAt, token = token.value()](PresenceBeat& self, SupabaseClient::DoneResult result) {
                // A success, or a failure of a row that had no active_at, ends here.
                if (result.ok() || !activeAt) return;
                // The first failure's kind is read before the retry. The refusal time is set only
                // when it was a client refusal and the retry without active_at then succeeded.
                const bool refused = refusedWithClientError(result.error());
                self.supa_.upsertPresence(userId, kPresenceDevice, liveBlock, std::nullopt, token, weakGuard(self.shared_from_this(), [refused](PresenceBeat& self, SupabaseClient::DoneResult retry) {
                    // Only a server that said no to active_at, and yes without it, refused it.
                    if (retry.ok() && refused) self.presenceActiveRefusedAt_ = self.clock_.now();
                }));
            }));
    });
}
