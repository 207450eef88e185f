#pragma once

#include "functions/BrainCall.h"

class Brain;
class Database;
class ProfileState;

// The `brain` actions about the caller's own account, kept in the
// server-owned document of their profile: resolve_account ("new" until the
// user finished onboarding or owns a commitment or a session),
// complete_onboarding (the time, recorded once), get_prefs and set_prefs
// (`aiEnabled`, `ambientBg`, true until set) and get_profile and
// save_profile (the work profile, merged key by key).
class AccountActions {
public:
    // Longest text kept for one profile answer, in bytes.
    static constexpr std::size_t kMaxProfileText = 4000;

    AccountActions(Database& db, ProfileState& profiles) : db_(db), profiles_(profiles) {}

    void registerWith(Brain& brain);

    BrainReply resolveAccount(const BrainCall& call);
    BrainReply completeOnboarding(const BrainCall& call);
    BrainReply getPrefs(const BrainCall& call);
    BrainReply setPrefs(const BrainCall& call);
    BrainReply getProfile(const BrainCall& call);
    BrainReply saveProfile(const BrainCall& call);

private:
    bool ownsAny(const char* table, const std::string& userId);

    Database& db_;
    ProfileState& profiles_;
};
