#pragma once

#include <string>

class UserDefaults;

// The program's feature switches. Each is a Boolean in the user defaults that
// counts only when its key is present; otherwise the switch's built-in
// default applies. Nothing is cached: every read asks the defaults again.
class FeatureFlags {
public:
    explicit FeatureFlags(const UserDefaults& defaults) : defaults_(defaults) {}

    // The stored value's Boolean reading when the key exists, else `fallback`.
    static bool flag(const UserDefaults& defaults, const std::string& key, bool fallback);

    bool workspaceLaunch() const { return flag(defaults_, "ZelkorWorkspaceLaunch", true); }
    bool unifiedPrepare() const { return flag(defaults_, "ZelkorUnifiedPrepare", true); }
    bool workspaceHide() const { return flag(defaults_, "ZelkorWorkspaceHide", true); }
    bool workspaceFreshBrowser() const { return flag(defaults_, "ZelkorWorkspaceFreshBrowser", true); }
    bool workspaceDynamicPrompts() const { return flag(defaults_, "ZelkorWorkspaceDynamicPrompts", true); }
    bool workspaceDynamicExplicit() const { return flag(defaults_, "ZelkorWorkspaceDynamicExplicit", true); }
    bool coachFullControl() const { return flag(defaults_, "ZelkorCoachFullControl", true); }
    bool progressiveShaping() const { return flag(defaults_, "ZelkorProgressiveShaping", true); }
    bool guidedFirstSession() const { return flag(defaults_, "ZelkorGuidedFirstSession", true); }
    bool pickupAsks() const { return flag(defaults_, "ZelkorPickupAsks", true); }
    bool readWindowText() const { return flag(defaults_, "ZelkorReadWindowText", true); }
    bool dayDump() const { return flag(defaults_, "ZelkorDayDump", true); }
    bool witness() const { return flag(defaults_, "ZelkorWitness", false); }
    bool pageJudgeLive() const { return flag(defaults_, "ZelkorPageJudgeLive", false); }
    bool pageJudgeRescueLive() const { return flag(defaults_, "ZelkorPageJudgeRescueLive", true); }

private:
    const UserDefaults& defaults_;
};
