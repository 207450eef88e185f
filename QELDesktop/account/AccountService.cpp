/*
 * Moves a session into and out of the token gate and the session store, then passes the effects on
 * through the optional hooks to the shell, panel, drift monitor, daily loop and onboarding. A
 * session arrives either from the store at launch through loadSessionFromStore or from a sign-in
 * slot, and every slot ends in adoptSession; signOut and signOutInner undo it. The account chores
 * (onboarding confirmation, preferences, time zone, display name) read the gate's current user,
 * ask the gate for a token and act on the reply later. Late replies reach the service only through
 * weak references, and some of them check that the same user is still signed in before writing.
 */
#include "account/AccountService.h"

#include "account/GatedCalls.h"
#include "account/IdentityTokenProvider.h"
#include "account/ReplyFields.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/SupabaseClient.h"
#include "platform/HookCall.h"
#include "platform/LocalTime.h"
#include "platform/Log.h"
#include "platform/WeakGuard.h"
#include "store/SessionStore.h"

using nlohmann::json;

namespace {

using HookCall::call;
using ReplyFields::boolean;
// The device name sent with the presence sign-off and the account lookup, taken from the token
// gate.
constexpr const char* kDevice = TokenGate::kDevice;

} // namespace

// Holds references only, so every collaborator must outlive the service; nothing is called until a
// method is.
AccountService::AccountService(TokenGate& gate, SupabaseClient& supa, SessionStore& store, GatedCalls& calls, UploadFlush& flush,
    IdentityTokenProvider& identity, MainQueue& queue, const Clock& clock)
    : gate_(gate), supa_(supa), store_(store), calls_(calls), flush_(flush), identity_(identity), queue_(queue), clock_(clock)
{
}

AccountService::~AccountService() = default;

// True when the gate holds a session; whether its token is still fresh is not checked here.
bool AccountService::signedIn() const { return gate_.session().has_value(); }

// Needs both a session and no user pause; adoptSession clears the pause on each new sign-in.
bool AccountService::trackingAllowed() const { return signedIn() && !userPaused_; }

// ---- Restore, sign-in, sign-out

void AccountService::loadSessionFromStore()
{
    // The store answers one of three outcomes, and only the signedIn one carries a session to
    // install.
    const auto load = store_.loadSessionState();
    switch (load.kind) {
    // The pending check starts at most one repeating retry, so a retry that again finds the store
    // unreadable does not add a second timer.
    case SessionStore::SessionLoad::Kind::unavailable:
        // Locked before the first unlock, for example: try again later, and
        // keep whatever session there is.
        if (!sessionLoadRetry_.pending()) sessionLoadRetry_ = queue_.every(kRestoreRetry, [this] { loadSessionFromStore(); });
        return;
    case SessionStore::SessionLoad::Kind::signedOut:
        // The store answered, so the retry timer stops in this case as in the signedIn case below.
        sessionLoadRetry_.cancel();
        // A sign-in while the keychain could not be read may not have been
        // saved: keep that session and save it now that the keychain answers.
        if (gate_.session()) store_.saveSession(*gate_.session());
        return;
    case SessionStore::SessionLoad::Kind::signedIn:
        break;
    }
    // A readable stored session also ends the retries.
    sessionLoadRetry_.cancel();
    if (const auto& current = gate_.session()) {
        // Signed in meanwhile: that session wins, and the keychain, which may
        // have refused it while locked, should hold it rather than the old one.
        if (current->refreshToken != load.session->refreshToken) store_.saveSession(*current);
        return;
    }
    // Unlike adoptSession, a restore does not save the session back, clear the pause, reset the
    // panel, flush uploads or reload preferences; it installs the session, refreshes tracking and
    // panel, and runs the onboarding chores.
    const AuthSession loaded = *load.session;
    gate_.install(loaded);
    call(hooks.updateTracking);
    call(hooks.panelRefresh);
    ensureAccountSetup();
    call(hooks.seedPhoneInvite);
    // The flag is compared with true, so an unset value counts as not in progress and leaves the
    // onboarding off.
    if (store_.accountSetup(loaded.userId).firstRunInProgress == true) call(hooks.setOnboardingActive, true);
}

void AccountService::adoptSession(AuthSession session)
{
    // The id is copied first because the session itself is handed to the gate and the store, while
    // the id is still needed at the end.
    const std::string userId = session.userId;
    gate_.install(session);
    store_.saveSession(session); // a refusal only costs the next launch its sign-in
    // A new sign-in always starts unpaused, so trackingAllowed becomes true as soon as the gate
    // holds the session.
    userPaused_ = false;
    call(hooks.updateTracking);
    // Pending uploads are flushed only after the gate holds the new session.
    flush_.flushPending();
    call(hooks.panelReset);
    // After the reset, which puts back the seed of no user.
    if (hooks.setGrowthSeed && hooks.growthSeedFrom) hooks.setGrowthSeed(hooks.growthSeedFrom(userId));
    call(hooks.panelRefresh);
    // Preferences go back to their defaults (AI on, not yet loaded) before they are fetched again,
    // so the growth reader's ambient flag counts until the reply.
    accountPrefsLoaded_ = false;
    aiEnabled_ = true;
    primeAccountPrefs();
    call(hooks.refreshAlways);
    // Sends a request only when the zone stamp stored for this user differs from the zone in use
    // now.
    writeTimezoneIfChanged();
    // A forced refresh that does not follow a conclusion, by the hook's parameter names.
    call(hooks.refreshDailyLoop, true, false);
    call(hooks.migrateOnboardProfile);
    ensureAccountSetup();
    call(hooks.seedPhoneInvite);
    // A relaunch before the onboarding ends takes it up again.
    if (hooks.onboardingActive && hooks.onboardingActive()) store_.setFirstRunInProgress(userId, true);
}

// Purely local teardown, in order: hints and pick-ups are closed while the session still exists,
// then the gate is cleared before the daily loop refresh so that refresh sees no user.
void AccountService::signOutInner()
{
    call(hooks.closeTidyUpHint);
    call(hooks.pickupsSignedOut);
    gate_.clear();
    call(hooks.refreshDailyLoop, true, false);
    gate_.stopRefreshing();
    store_.clearSession();
    call(hooks.clearZelkorDid);
    call(hooks.updateTracking);
    // Today's day key comes from the injected clock, and today's drift count is zeroed in both the
    // hook and the store.
    const std::string today = LocalTime::dayKey(clock_.now());
    call(hooks.resetDriftsToday, today);
    store_.writeDriftStats(today, 0);
    // Reset before refresh, the same order adoptSession uses.
    call(hooks.panelReset);
    call(hooks.panelRefresh);
}

void AccountService::signOffPresence()
{
    // Does nothing without a session; otherwise signs off with that session's user id and access
    // token, bounded by the gate's sign-off timeout.
    if (const auto& session = gate_.session()) supa_.signOffPresence(session->userId, kDevice, session->accessToken, TokenGate::kSignOffTimeout);
}

void AccountService::signOut()
{
    // Presence goes first because signOutInner clears the session and token it needs.
    signOffPresence();
    signOutInner();
}

// Does not sign in by itself: it ends the onboarding flag, asks for the sign-in step and shows the
// window.
void AccountService::signIn()
{
    call(hooks.setOnboardingActive, false);
    call(hooks.setSignInRequested, true);
    call(hooks.showWindow);
}

void AccountService::toggleAuth()
{
    call(hooks.closeStatusMenu);
    // Either branch ends in the same panel refresh.
    if (signedIn()) {
        signOut();
    } else {
        signIn();
    }
    call(hooks.panelRefresh);
}

// Traced cases: a transport badUrl error gives its own message; any other transport error gives
// serviceUnreachable; an HTTP 400 or 404 gives codeNotSent; 429, 500 or a non-HTTP service error
// gives serviceFailed.
std::string AccountService::codeFailure(const BackendError& error)
{
    if (const auto* transport = std::get_if<TransportError>(&error)) {
        return transport->kind == TransportError::Kind::badUrl ? transport->message : Sentence::serviceUnreachable;
    }
    // Null when the error is not a service error, which then falls through to serviceFailed.
    const auto* answer = supaError(error);
    if (answer && answer->kind == SupaError::Kind::http && answer->status >= 400 && answer->status < 500 && answer->status != 429) {
        return Sentence::codeNotSent;
    }
    return Sentence::serviceFailed;
}

void AccountService::requestCode(const std::string& email, ErrorCompletion completion)
{
    // Success answers nullopt; any failure is mapped by codeFailure to a fixed sentence.
    supa_.requestCode(email, weakGuard(shared_from_this(), [completion = std::move(completion)](AccountService&, SupabaseClient::DoneResult result) {
        if (result.ok()) return completion(std::nullopt);
        completion(std::string(AccountService::codeFailure(result.error())));
    }));
}

void AccountService::verifyCode(const std::string& email, const std::string& code, ErrorCompletion completion)
{
    supa_.verifyCode(email, code, weakGuard(shared_from_this(), [completion = std::move(completion)](AccountService& self, SupabaseClient::SessionResult result) {
        // Every kind of failure gives codeWrong, whatever the server said.
        if (!result.ok()) return completion(Sentence::codeWrong);
        // The session is adopted before the completion, so the caller already sees the user signed
        // in.
        self.adoptSession(std::move(result).value());
        completion(std::nullopt);
    }));
}

void AccountService::redeemPairing(const std::string& code, ErrorCompletion completion)
{
    supa_.redeemPairingCode(code, weakGuard(shared_from_this(), [completion = std::move(completion)](AccountService& self, SupabaseClient::SessionResult result) {
        // Same path as verifyCode, with pairingWrong for any failure.
        if (!result.ok()) return completion(Sentence::pairingWrong);
        self.adoptSession(std::move(result).value());
        completion(std::nullopt);
    }));
}

void AccountService::signInWithApple(const std::string& identityToken, const std::optional<std::string>& name, ErrorCompletion completion)
{
    supa_.signInWithApple(identityToken,
        weakGuard(shared_from_this(), [name, completion = std::move(completion)](AccountService& self, SupabaseClient::SessionResult result) {
            if (!result.ok()) return completion(Sentence::identityFailed);
            self.adoptSession(std::move(result).value());
            // The sign-in is done; the name follows in its own time.
            if (name && !name->empty() && self.signedIn()) self.pushDisplayName(*name);
            completion(std::nullopt);
        }));
}

bool AccountService::identitySignInAvailable() const { return identity_.available(); }

void AccountService::signInWithIdentityProvider(ErrorCompletion completion)
{
    identity_.requestCredential(weakGuard(shared_from_this(), [completion = std::move(completion)](AccountService& self, std::optional<IdentityTokenProvider::Credential> credential) {
        // No credential, from a cancelled or failed request, gives identityFailed; otherwise the
        // token sign-in continues with the same completion.
        if (!credential) return completion(Sentence::identityFailed);
        self.signInWithApple(credential->identityToken, credential->fullName, std::move(completion));
    }));
}

void AccountService::resolveAccount(std::function<void(std::optional<std::string>)> completion)
{
    // The completion is shared because either the gate's no-token fallback or the reply may call
    // it.
    auto shared = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(completion));
    gate_.withToken([shared] { (*shared)(std::nullopt); },
        [weak = weak_from_this(), shared](const std::string& token) {
            auto self = weak.lock();
            // A service already gone answers nothing rather than leaving the caller waiting.
            if (!self) return (*shared)(std::nullopt);
            self->supa_.callBrain("resolve_account", {{"device", kDevice}}, token, [shared](SupabaseClient::BytesResult reply) {
                std::optional<std::string> state;
                if (reply.ok()) {
                    // Parsing without exceptions yields a discarded value on bad bytes, which is
                    // not an object and so leaves state empty.
                    const auto parsed = json::parse(reply.value(), nullptr, false);
                    if (parsed.is_object()) {
                        // Only a string "state" counts; a missing or non-string entry answers
                        // nothing.
                        if (auto it = parsed.find("state"); it != parsed.end() && it->is_string()) state = it->get<std::string>();
                    }
                }
                (*shared)(std::move(state));
            });
        });
}

// ---- Account setup, preferences, time zone, display name

void AccountService::ensureAccountSetup()
{
    const auto userId = gate_.userId();
    if (!userId) return;
    const AccountSetup setup = store_.accountSetup(*userId);
    // Goes on only when the onboarding is finished locally and not yet confirmed; an unset
    // finished flag or a confirmed one returns here.
    if (setup.onboardingFinished != true || setup.onboardingConfirmed == true) return;
    // With no fallback, a missing token simply drops the chore until the next sign-in or restore.
    gate_.withToken({}, [weak = weak_from_this(), userId = *userId](const std::string& token) {
        auto self = weak.lock();
        if (!self) return;
        self->supa_.callBrain("complete_onboarding", json::object(), token, weakGuard(self, [userId](AccountService& self, SupabaseClient::BytesResult reply) {
            if (reply.ok()) self.store_.setOnboardingFinished(userId, true);
        }));
    });
}

void AccountService::primeAccountPrefs()
{
    const auto userId = gate_.userId();
    if (!userId) return;
    calls_.callBrainJSON("get_prefs", json::object(), weakGuard(shared_from_this(), [userId](AccountService& self, std::optional<json> reply) {
        if (!reply) return; // keep the defaults; a later read may succeed
        if (self.gate_.userId() != userId) return; // another account's preferences by now
        self.aiEnabled_ = boolean(*reply, "aiEnabled").value_or(true);
        self.accountPrefsLoaded_ = true;
        // A missing or non-boolean ambientBg counts as on, as aiEnabled does above.
        const AccountPrefs prefs{self.aiEnabled_, boolean(*reply, "ambientBg").value_or(true)};
        call(self.hooks.setPanelPrefs, prefs);
        call(self.hooks.setAmbientEnabled, prefs.ambientBg);
    }));
}

AccountService::TimeZoneReading AccountService::currentTimeZone() const
{
    // The hook overrides the system zone when set.
    if (hooks.timeZone) return hooks.timeZone();
    // Seconds to minutes by integer division: +19800 s gives 330, -12600 s gives -210.
    return {LocalTime::zoneIdentifier(), LocalTime::offsetSeconds(clock_.now()) / 60};
}

void AccountService::writeTimezoneIfChanged()
{
    const auto userId = gate_.userId();
    if (!userId) return;
    const TimeZoneReading zone = currentTimeZone();
    // For example "Europe/Paris|60"; a daylight-saving change alters the offset and so the stamp,
    // which forces a new write.
    const std::string stamp = zone.identifier + "|" + std::to_string(zone.offsetMinutes);
    if (store_.timezoneWritten(*userId) == stamp) return;
    gate_.withToken({}, [weak = weak_from_this(), userId = *userId, zone, stamp](const std::string& token) {
        auto self = weak.lock();
        if (!self) return;
        self->supa_.upsertTimezone(userId, zone.identifier, zone.offsetMinutes, token, weakGuard(self, [userId, stamp](AccountService& self, bool accepted) {
            if (!accepted) {
                Log::line("zelkor", "timezone: profiles.tz_name not written (Phase 1's migration may not be applied yet)");
                return; // no stamp: the next launch or sign-in tries again
            }
            // The stamp is stored only after the server accepts, under the user the request was
            // made for.
            self.store_.setTimezoneWritten(userId, stamp);
        }));
    });
}

void AccountService::pushDisplayName(const std::string& name)
{
    const auto userId = gate_.userId();
    if (!userId) return;
    // Asks for a fresh token, not withToken; any token failure drops the push without a word.
    gate_.ensureFreshToken([weak = weak_from_this(), userId = *userId, name](TokenGate::TokenResult token) {
        auto self = weak.lock();
        if (!self || !token.ok()) return;
        self->supa_.upsertDisplayName(userId, name, token.value(), weakGuard(self, [userId, name](AccountService& self, bool accepted) {
            if (!accepted) return;
            // The name is cached for the requesting user even if another has signed in since; only
            // the hook is limited to the same user.
            self.store_.setCachedDisplayName(name, userId);
            if (self.gate_.userId() == userId) call(self.hooks.setDisplayName, name);
        }));
    });
}

void AccountService::setDisplayName(const std::string& name)
{
    // An empty name or a signed-out state does nothing.
    if (signedIn() && !name.empty()) pushDisplayName(name);
}

void AccountService::ambientFromGrowthReader(bool ambient)
{
    // Once prefs are loaded, by primeAccountPrefs or the settings reader, the growth reader's flag
    // is ignored.
    if (!accountPrefsLoaded_) call(hooks.setAmbientEnabled, ambient);
}
