/*
 * Runs the panel's background loads through hook functions and applies each answer on the main
 * queue, but only while the account epoch it started under is still current. loadInOrder numbers
 * every load so a late answer from an older load never replaces a newer one, and only the most
 * recently started load clears the loading flag. Weekly, monthly and learn loads share one prose
 * cycle: beginProse opens it, each load counts itself in, and each answer counts toward closing
 * it. policyRevision_ is bumped by every switch and insight answer, so a slower policy list cannot
 * overwrite a newer one.
 */
#include "panel/PanelModel.h"

// The reloads: each calls its hook, keeps its flag and fetch time, and
// publishes the answer on the main queue. A failed load (nothing) keeps
// what is shown; an answer older than the one last published is dropped.

template <typename Value, typename Publish>
void PanelModel::loadInOrder(const std::function<void(std::function<void(std::optional<Value>)>)>& hook, LoadOrder& order, bool& loading, Publish publishValue)
{
    if (!hook) return;
    publish(loading, true);
    // Numbering, traced: two loads give started=2. If load 2 answers first, published becomes 2
    // and the flag clears. Load 1 then has 1 > 2 false and is dropped.
    const auto load = ++order.started;
    const auto epoch = accountEpoch_;
    hook(onMain<std::optional<Value>>([this, load, epoch, &order, &loading, publishValue](std::optional<Value> value) {
        // The answer belongs to an earlier account, so none of it is applied, not even the loading
        // flag.
        if (epoch != accountEpoch_) return;
        if (value && load > order.published) {
            order.published = load;
            publishValue(std::move(*value));
        }
        // A failed answer from the latest load still clears the flag. An earlier load answering
        // leaves it set, because a newer load is still out.
        if (load == order.started) publish(loading, false);
    }));
}

void PanelModel::reloadCommitments()
{
    loadInOrder(loadCommitmentsData, commitmentsOrder_, loadingCommitments_,
        [this](std::vector<SupabaseClient::CommitmentRow> rows) { publish(commitments_, std::move(rows)); });
}

void PanelModel::reloadInsights()
{
    loadInOrder(loadInsightsData, insightsOrder_, loadingInsights_, [this](InsightsData insights) { publish(insights_, std::optional(std::move(insights))); });
}

void PanelModel::reloadLedger()
{
    loadInOrder(loadLedgerData, ledgerOrder_, loadingLedger_, [this](LedgerData ledger) {
        ledger_ = std::move(ledger);
        // Uses direct assignment plus notify instead of publish, so listeners hear of every
        // answer.
        changed.notify(); // the record is published on every answer
    });
}

void PanelModel::beginProse()
{
    // Bumping the cycle orphans answers from earlier cycles, since proseAnswer ignores cycles that
    // no longer match.
    ++proseCycle_;
    proseAnswered_ = 0;
    proseExpected_ = 0;
    // The indicator shows only when at least one of the three results is still missing. When all
    // three are shown, loads in this cycle are not counted.
    publish(loadingProse_, !weekly_ || !monthly_ || !recommendation_);
    // The loads of the cycle are asked right after this, in the same turn;
    // when every one of them was skipped (fresh or without its hook) no
    // answer comes to close the cycle, so it closes here, before any can.
    queue_.post(lifetime_.guard([this, cycle = proseCycle_] {
        // With no load counted, answered 0 ≥ expected 0 closes the cycle. A later cycle makes this
        // posted task do nothing.
        if (cycle == proseCycle_ && proseAnswered_ >= proseExpected_) publish(loadingProse_, false);
    }));
}

std::uint64_t PanelModel::proseLoadStarted()
{
    // Only loads started while a cycle is open count towards closing it.
    if (!loadingProse_) return 0;
    // Cycle 0 means the load was started outside a cycle; proseAnswer ignores it.
    ++proseExpected_;
    return proseCycle_;
}

void PanelModel::proseAnswer(std::uint64_t cycle)
{
    // Worked example: with expected 3, the indicator clears on the third answer of the current
    // cycle. Answers from older cycles never touch the counts.
    if (cycle == 0 || cycle != proseCycle_) return;
    ++proseAnswered_;
    if (proseAnswered_ >= proseExpected_) publish(loadingProse_, false);
}

void PanelModel::reloadWeekly(bool force)
{
    if (!loadWeeklyData) return;
    const WallTime now = clock_.now();
    // The skip needs all three conditions: not forced, a stamped fetch time, a shown report and an
    // age under kWeeklyFresh. Until a report arrives, every call loads again.
    if (!force && weeklyFetchedAt_ && weekly_ && now - *weeklyFetchedAt_ < std::chrono::duration_cast<WallTime::duration>(kWeeklyFresh)) return;
    // The time is stamped before the answer comes. Clearing it on failure means the next visit is
    // not treated as fresh.
    weeklyFetchedAt_ = now;
    const auto cycle = proseLoadStarted();
    const auto epoch = accountEpoch_;
    loadWeeklyData(onMain<std::optional<Weekly>>([this, cycle, epoch](std::optional<Weekly> weekly) {
        if (epoch != accountEpoch_) return;
        if (weekly) {
            publish(weekly_, std::move(weekly));
        } else {
            weeklyFetchedAt_.reset(); // the next visit asks again
        }
        proseAnswer(cycle);
    }));
}

void PanelModel::reloadMonthly(bool force)
{
    if (!loadMonthlyData) return;
    const WallTime now = clock_.now();
    // Follows the same freshness rule as the weekly report, with kMonthlyFresh.
    if (!force && monthlyFetchedAt_ && monthly_ && now - *monthlyFetchedAt_ < std::chrono::duration_cast<WallTime::duration>(kMonthlyFresh)) return;
    monthlyFetchedAt_ = now;
    const auto cycle = proseLoadStarted();
    const auto epoch = accountEpoch_;
    loadMonthlyData(onMain<std::optional<Monthly>>([this, cycle, epoch](std::optional<Monthly> monthly) {
        if (epoch != accountEpoch_) return;
        if (monthly) {
            publish(monthly_, std::move(monthly));
        } else {
            monthlyFetchedAt_.reset();
        }
        proseAnswer(cycle);
    }));
}

void PanelModel::reloadLearn()
{
    if (!loadLearnData) return;
    const auto cycle = proseLoadStarted();
    const auto load = ++learnOrder_.started;
    const auto epoch = accountEpoch_;
    // Snapshot compared in the answer; a switch or insight answer made meanwhile raises
    // policyRevision_.
    const auto policyRevision = policyRevision_;
    loadLearnData(onMain<std::optional<Learned>>([this, cycle, load, epoch, policyRevision](std::optional<Learned> learned) {
        if (epoch != accountEpoch_) return;
        // The recommendation is still applied when the policies are skipped.
        if (learned && load > learnOrder_.published) {
            learnOrder_.published = load;
            publish(recommendation_, std::move(learned->recommendation));
            // A switch answered since this load started is newer word.
            if (policyRevision == policyRevision_) publish(policies_, std::move(learned->policies));
        }
        proseAnswer(cycle);
    }));
}

void PanelModel::respond(const std::string& insightId, const std::string& response)
{
    // One answer may be in flight at a time; extra calls are ignored.
    if (!answerInsight || answeringInsight_) return;
    answeringInsight_ = true;
    // Clearing the recommendation at once hides the change being answered until reloadLearn brings
    // the next one.
    recommendation_.reset();
    changed.notify();
    const auto epoch = accountEpoch_;
    answerInsight(insightId, response, onMain<std::optional<Policies>>([this, epoch](std::optional<Policies> policies) {
        if (epoch != accountEpoch_) return;
        if (policies) {
            // The bump makes any learn load already in flight skip its older policy list.
            ++policyRevision_;
            publish(policies_, std::move(*policies));
        }
        publish(answeringInsight_, false);
        // Runs after both success and failure, so a recommendation is always requested again.
        reloadLearn();
    }));
}

void PanelModel::togglePolicy(const std::string& policyId, bool enabled)
{
    if (!setPolicyEnabled) return;
    // The value each matching policy had, so a refusal undoes only this switch.
    std::optional<bool> before;
    auto optimistic = policies_;
    for (auto& policy : optimistic) {
        if (policy.id != policyId) continue;
        // The value is taken from the first match only. If nothing matches, before stays empty and
        // a refusal changes nothing.
        if (!before) before = policy.enabled;
        policy.enabled = enabled;
    }
    publish(policies_, std::move(optimistic));
    const auto revision = ++policyRevision_;
    const auto epoch = accountEpoch_;
    setPolicyEnabled(policyId, enabled, onMain<std::optional<Policies>>([this, policyId, enabled, before, revision, epoch](std::optional<Policies> policies) {
        if (epoch != accountEpoch_) return;
        if (policies) {
            // A later switch or insight answer has raised the revision, so this list is stale and
            // the optimistic state stays.
            if (revision == policyRevision_) publish(policies_, std::move(*policies));
            return;
        }
        if (!before) return;
        auto reverted = policies_;
        for (auto& policy : reverted) {
            // Example: A was false and switched to true. On refusal, only A entries still showing
            // true go back to false. A later switch to false is left alone.
            if (policy.id == policyId && policy.enabled == enabled) policy.enabled = *before;
        }
        publish(policies_, std::move(reverted));
    }));
}

void PanelModel::revealLedgerRecap(const LedgerData::Entry& entry)
{
    if (!entry.isSession()) return;
    // The placeholder marks the id as requested, so each session entry is fetched once, whether
    // the fetch succeeds or fails.
    if (ledgerRecaps_.contains(entry.id)) return;
    if (!loadLedgerRecap) return;
    ledgerRecaps_[entry.id] = kRecapPlaceholder;
    changed.notify();
    const auto epoch = accountEpoch_;
    loadLedgerRecap(entry, onMain<std::optional<std::string>>([this, id = entry.id, epoch](std::optional<std::string> line) {
        if (epoch != accountEpoch_) return;
        // A failure stores kNoRecap permanently; the entry is not asked for again.
        ledgerRecaps_[id] = line ? std::move(*line) : std::string(kNoRecap);
        changed.notify();
    }));
}
