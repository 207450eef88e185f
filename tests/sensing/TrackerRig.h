#pragma once

#include "FakeAccessibilityTrust.h"
#include "FakeBrowserTabReader.h"
#include "FakeInputActivity.h"
#include "FakeKeychain.h"
#include "FakePowerEvents.h"
#include "InlineSerialQueue.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AppFolders.h"
#include "sensing/ActivityTracker.h"
#include "store/SessionStore.h"

// An activity tracker on virtual time over the given running applications,
// with fakes for everything else and a store in a fresh folder. Input is
// recent and windows can be read until a test says otherwise.
struct TrackerRig {
    TrackerRig(TestMainQueue& queue, RunningApps& apps, std::string deviceId)
        : store("auth-session", folder.path(), keychain, queue.clock()),
          witness(std::make_shared<InputWitness>(queue.clock())),
          clocks(queue.clock(), input, *witness),
          tabs(browsers, apps, reader, [](std::int32_t, std::optional<WallTime>) { return false; }),
          tracker({queue.clock(), queue, apps, power, clocks, trust, tabs, store, files}, std::move(deviceId), AppFolders::kAppId)
    {
        input.any = 1;
        input.deliberate = 1;
    }

    TempFolder folder;
    InlineSerialQueue files;
    FakeKeychain keychain;
    SessionStore store;
    FakePowerEvents power;
    FakeInputActivity input;
    std::shared_ptr<InputWitness> witness;
    InputClocks clocks;
    FakeAccessibilityTrust trust;
    FakeBrowserTabReader reader;
    BrowserTab browsers{[] { return BrowserTab::Handlers{}; }};
    ActiveTabReader tabs;
    ActivityTracker tracker;
};
