#pragma once

#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "panel/PanelModel.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A panel model on virtual time, with hooks that park their completions so
// a test answers them when it likes.
class PanelFixture : public ::testing::Test {
protected:
    template <typename T>
    using Parked = std::vector<std::function<void(T)>>;

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeUserDefaults defaults;
    MacStatus status;
    PanelModel model{queue.clock(), queue, defaults};
    int changes = 0;
    Subscription counting = model.changed.subscribe([this] { ++changes; });

    void useSnapshot()
    {
        model.snapshot = [this] { return status; };
    }
    static SupabaseClient::CommitmentRow commitment(const std::string& id)
    {
        SupabaseClient::CommitmentRow row;
        row.id = id;
        return row;
    }
    static Learn::LearnedPolicy policy(const std::string& id, bool enabled)
    {
        return Learn::LearnedPolicy{id, "Policy " + id, enabled, false};
    }
};
