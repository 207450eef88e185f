#pragma once

#include "app/UpdateFramework.h"

// An update framework that starts or fails as told and counts checks; the
// test plays its reports on the updater directly.
class FakeUpdateFramework final : public UpdateFramework {
public:
    std::optional<std::string> start() override { return startError; }
    Settings settings() const override { return settingsGiven; }
    bool canCheckForUpdates() const override { return canCheck; }
    bool sessionInProgress() const override { return inSession; }
    void checkInBackground() override { ++backgroundChecks; }

    std::optional<std::string> startError;
    Settings settingsGiven{true, true, Seconds(86400), std::string("https://updates.test/feed.xml")};
    bool canCheck = true;
    bool inSession = false;
    int backgroundChecks = 0;
};
