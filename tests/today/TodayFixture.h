/*
 * Shared Google Test base for Today pane tests. SetUp points the model's snapshot at the mutable
 * status member and replaces each panel action with a lambda that records its arguments or parks
 * its completion. A test edits status, calls publish, and answers parked requests when it chooses.
 * make builds the TodayPane and subscribes it to model changes; the member order keeps the queue
 * first and the subscription last.
 */
#pragma once

#include "FakeLocaleFormats.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "panel/PanelModel.h"
#include "today/TodayPane.h"

#include <date/date.h>
#include <date/tz.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A Today pane over a panel model on virtual time, at a fixed day in UTC,
// with slots that record what they were asked and park their completions.
class TodayFixture : public ::testing::Test {
protected:
    // One recorded reorder call; the defaulted equality lets a test compare whole vectors of them.
    struct Reorder {
        std::string id;
        std::optional<int> position;
        std::optional<int> direction;
        bool operator==(const Reorder&) const = default;
    };

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeUserDefaults defaults;
    FakeLocaleFormats locale;
    MacStatus status;
    // The model and shape model take the queue's clock and the queue itself, so their timers and
    // posted work run on virtual time.
    PanelModel model{queue.clock(), queue, defaults};
    ShapeConversationModel shape{queue, queue.clock()};
    // Read by the pane's witness callback when it is called, so a test can change it after make.
    bool witness = false;
    std::vector<std::string> started;
    std::vector<Reorder> reorders;
    std::vector<std::string> setAside;
    std::vector<std::pair<std::string, WallTime>> picked;
    // pickFirstSessionTime completions, parked in call order.
    std::vector<PanelActions::ErrorCompletion> pickReplies;
    // Save and delete completions share this one list.
    std::vector<PanelActions::ErrorCompletion> saveReplies;
    std::vector<std::function<void(std::optional<std::vector<SupabaseClient::CommitmentRow>>)>> loads;
    int summons = 0;
    std::unique_ptr<TodayPane> pane;

    static const date::time_zone* utc() { return date::locate_zone("UTC"); }
    // 2026-03-04 at a clock time, UTC.
    static WallTime at(int h, int m, int s = 0)
    {
        using namespace std::chrono;
        return time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / 4} + hours(h) + minutes(m) + seconds(s));
    }
    static SessionView::Upcoming upcoming(const std::string& id, std::optional<std::string> plannedAt = std::nullopt)
    {
        SessionView::Upcoming entry;
        entry.commitmentId = id;
        entry.title = "Work " + id;
        entry.plannedAt = std::move(plannedAt);
        return entry;
    }
    // A commitment row with its outcome named after the id, scheduled on the fixture day unless
    // other values, including nullopt, are passed.
    static SupabaseClient::CommitmentRow row(const std::string& id, std::optional<std::string> status = "scheduled",
        std::optional<std::string> plannedDate = "2026-03-04")
    {
        SupabaseClient::CommitmentRow r;
        r.id = id;
        r.outcome = "Outcome " + id;
        r.status = std::move(status);
        r.plannedDate = std::move(plannedDate);
        return r;
    }
    // The minimal active session: the two ids and state "active", with every other field default.
    static SessionView::Active live(const std::string& commitmentId, const std::string& sessionId = "s1")
    {
        SessionView::Active active;
        active.sessionId = sessionId;
        active.commitmentId = commitmentId;
        active.state = "active";
        return active;
    }

    void SetUp() override
    {
        // Every test starts at 10:00; a subclass may move the time after calling this.
        queue.setWallTime(at(10, 0));
        status.signedIn = true;
        // The snapshot returns status as it is at each refresh, so edits to status take effect
        // only after publish.
        model.snapshot = [this] { return status; };
        auto& a = model.actions;
        // The start road marks the start pending at once, as the real one does.
        a.startSession = [this](const std::string& id) {
            started.push_back(id);
            // startSession records the id and marks it as the starting commitment at once.
            model.setStartingCommitmentId(id);
        };
        a.reorderCommitment = [this](const std::string& id, std::optional<int> position, std::optional<int> direction) {
            reorders.push_back({id, position, direction});
        };
        a.setAsideCommitment = [this](const std::string& id) { setAside.push_back(id); };
        a.pickFirstSessionTime = [this](const std::string& id, WallTime time, PanelActions::ErrorCompletion done) {
            picked.emplace_back(id, time);
            pickReplies.push_back(std::move(done));
        };
        a.saveCommitment = [this](const std::string&, const std::map<std::string, std::string>&, PanelActions::ErrorCompletion done) {
            saveReplies.push_back(std::move(done));
        };
        a.deleteCommitment = [this](const std::string&, PanelActions::ErrorCompletion done) { saveReplies.push_back(std::move(done)); };
        a.summonCoach = [this] { ++summons; };
        // Commitment loads are parked in order for answerLoad.
        model.loadCommitmentsData = [this](auto done) { loads.push_back(std::move(done)); };
    }

    void publish() { model.refresh(); }
    TodayPane& make()
    {
        publish();
        pane = std::make_unique<TodayPane>(
            TodayPane::Deps{model, shape, defaults, queue.clock(), queue, [] { return utc(); }, locale, [this] { return witness; }});
        // The subscription forwards changes only while pane is set.
        subscription = model.changed.subscribe([this] {
            if (pane) pane->modelChanged();
        });
        return *pane;
    }
    // The answer to the oldest load still waiting.
    void answerLoad(std::vector<SupabaseClient::CommitmentRow> rows)
    {
        ASSERT_FALSE(loads.empty());
        // The completion is taken off the list before it is called, so a completion that starts
        // another load appends behind the rest and is not erased.
        auto done = std::move(loads.front());
        loads.erase(loads.begin());
        done(std::move(rows));
        // Runs posted work so the answer's effects are visible on return.
        queue.runUntilIdle();
    }

    // Declared after pane, so it is destroyed first and stops forwarding before the pane goes.
    Subscription subscription;
};
