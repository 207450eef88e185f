/*
 * Fetches the data the panel's panes ask for and shapes it into the model's types. fill installs
 * closures on the model that hold only a weak reference, so a call made after the loader is gone
 * answers at once with none. Reports and learning go through brain calls. The record and insights
 * come from gated reads and are then built locally against the clock. Drift summaries and recaps
 * first obtain a fresh token, then read from the backend. A record entry's recap chains drifts,
 * commitment detail, resolve_context and session activity through shared state before computing
 * one line. Failures answer with none or an empty value.
 */
#include "panel/PanelLoaders.h"

#include "account/TokenGate.h"
#include "history/Insights.h"
#include "history/LedgerBuild.h"
#include "platform/ISO.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

using nlohmann::json;

namespace {

// Converts milliseconds since the epoch to a WallTime. duration_cast truncates any fraction finer
// than the clock's tick.
WallTime loadersFromMs(double ms)
{
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double, std::milli>(ms)));
}

// The inverse of loadersFromMs, keeping fractional milliseconds.
double loadersMs(WallTime time) { return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count(); }

// Trims ASCII whitespace from both ends. Empty or all-whitespace text gives an empty string.
std::string loadersTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

// Reads the string array under `key`. A missing or non-object reply, or a missing or non-array
// key, gives an empty list. A single non-string element discards the whole list, not just that
// item.
std::vector<std::string> loadersTexts(const std::optional<json>& reply, const char* key)
{
    std::vector<std::string> out;
    if (!reply || !reply->is_object()) return out;
    const auto it = reply->find(key);
    if (it == reply->end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        if (!item.is_string()) return {};
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Builds a segment from any row type that has these fields. Both timestamps must pass
// fractionalMs, or the result is none. Idle, typing and character counts are copied only when
// present, so the segment's defaults stand otherwise.
template <typename Row>
std::optional<ActivitySegment> loadersSegment(const std::string& startedAt, const std::string& endedAt, const Row& row)
{
    const auto start = PanelLoaders::fractionalMs(startedAt);
    const auto end = PanelLoaders::fractionalMs(endedAt);
    if (!start || !end) return std::nullopt;
    ActivitySegment segment;
    segment.startedAt = *start;
    segment.endedAt = *end;
    segment.appBundle = row.app_bundle;
    segment.appName = row.app_name;
    segment.windowTitle = row.window_title;
    segment.docTitle = row.doc_title;
    if (row.idle_ms) segment.idleMs = static_cast<double>(*row.idle_ms);
    if (row.typing_ms) segment.typingMs = static_cast<double>(*row.typing_ms);
    if (row.chars_added) segment.charsAdded = static_cast<double>(*row.chars_added);
    return segment;
}

} // namespace

// Only references are kept, so every one of these must outlive the loader.
PanelLoaders::PanelLoaders(GatedCalls& calls, SupabaseClient& supa, TokenGate& gate, const BrowserCatalog& browsers, MainQueue& queue, const Clock& clock)
    : calls_(calls), supa_(supa), gate_(gate), browsers_(browsers), queue_(queue), clock_(clock)
{
}

void PanelLoaders::log(const std::string& line) const
{
    if (hooks.log) hooks.log(line);
}

// weak_from_this is empty unless the loader is already owned by a shared_ptr. Called earlier,
// every installed slot would answer none.
void PanelLoaders::fill(PanelModel& model)
{
    const auto weak = weak_from_this();
    model.loadWeeklyData = [weak](auto completion) {
        // Returning the loader's void call skips the fallback; the fallback runs only when the
        // loader is gone.
        if (auto self = weak.lock()) return self->loadWeekly(std::move(completion));
        completion(std::nullopt);
    };
    model.loadMonthlyData = [weak](auto completion) {
        if (auto self = weak.lock()) return self->loadMonthly(std::move(completion));
        completion(std::nullopt);
    };
    model.loadLearnData = [weak](auto completion) {
        if (auto self = weak.lock()) return self->loadLearn(std::move(completion));
        completion(std::nullopt);
    };
    model.answerInsight = [weak](const std::string& id, const std::string& response, auto completion) {
        if (auto self = weak.lock()) return self->answerInsight(id, response, std::move(completion));
        completion(std::nullopt);
    };
    model.setPolicyEnabled = [weak](const std::string& id, bool enabled, auto completion) {
        if (auto self = weak.lock()) return self->setPolicyEnabled(id, enabled, std::move(completion));
        completion(std::nullopt);
    };
    model.loadCommitmentsData = [weak](auto completion) {
        if (auto self = weak.lock()) return self->loadCommitments(std::move(completion));
        completion(std::nullopt);
    };
    model.loadInsightsData = [weak](auto completion) {
        if (auto self = weak.lock()) return self->loadInsights(std::move(completion));
        completion(std::nullopt);
    };
    model.loadLedgerData = [weak](auto completion) {
        if (auto self = weak.lock()) return self->loadLedger(std::move(completion));
        completion(std::nullopt);
    };
    model.loadLedgerRecap = [weak](const LedgerData::Entry& entry, auto completion) {
        if (auto self = weak.lock()) return self->loadLedgerRecap(entry, std::move(completion));
        completion(std::nullopt);
    };
}

// ---------------------------------------------------------------- Planning-function loaders

void PanelLoaders::loadWeekly(std::function<void(std::optional<PanelWeekly>)> completion)
{
    // A missing reply, or one PanelReports cannot read, completes with none. The log line is
    // written only while the loader lives, but the completion always runs.
    calls_.callBrainJSON("get_weekly", json::object(), [weak = weak_from_this(), completion = std::move(completion)](std::optional<json> reply) {
        auto weekly = reply ? PanelReports::weekly(*reply) : std::nullopt;
        if (auto self = weak.lock()) self->log(std::string("weekly report ") + (weekly ? "loaded" : "not loaded"));
        completion(std::move(weekly));
    });
}

void PanelLoaders::loadMonthly(std::function<void(std::optional<PanelMonthly>)> completion)
{
    calls_.callBrainJSON("get_monthly", json::object(), [weak = weak_from_this(), completion = std::move(completion)](std::optional<json> reply) {
        auto monthly = reply ? PanelReports::monthly(*reply) : std::nullopt;
        if (auto self = weak.lock()) self->log(std::string("monthly report ") + (monthly ? "loaded" : "not loaded"));
        completion(std::move(monthly));
    });
}

void PanelLoaders::loadLearn(std::function<void(std::optional<PanelLearned>)> completion)
{
    calls_.callBrainJSON("get_insights", json::object(), [weak = weak_from_this(), completion = std::move(completion)](std::optional<json> reply) {
        if (auto self = weak.lock()) self->log(std::string("learning ") + (reply ? "loaded" : "not loaded"));
        if (!reply) return completion(std::nullopt);
        // The recommendation and the policies both come from the one parse of the reply.
        auto [recommendation, policies] = Learn::parse(&*reply);
        completion(PanelLearned{std::move(recommendation), std::move(policies)});
    });
}

void PanelLoaders::answerInsight(const std::string& insightId, const std::string& response, std::function<void(std::optional<PanelModel::Policies>)> completion)
{
    // The reply is read as a learning reply, and only its policies are handed back.
    calls_.callBrainJSON("respond_insight", json{{"insightId", insightId}, {"response", response}}, [completion = std::move(completion)](std::optional<json> reply) {
        if (!reply) return completion(std::nullopt);
        completion(Learn::parse(&*reply).second);
    });
}

void PanelLoaders::setPolicyEnabled(const std::string& policyId, bool enabled, std::function<void(std::optional<PanelModel::Policies>)> completion)
{
    calls_.callBrainJSON("set_policy_enabled", json{{"id", policyId}, {"enabled", enabled}}, [completion = std::move(completion)](std::optional<json> reply) {
        if (!reply) return completion(std::nullopt);
        completion(Learn::parse(&*reply).second);
    });
}

// ---------------------------------------------------------------- Gated reads

void PanelLoaders::loadCommitments(std::function<void(std::optional<std::vector<SupabaseClient::CommitmentRow>>)> completion)
{
    // The rows pass through unchanged; the loader only logs how many arrived.
    calls_.loadCommitmentsData([weak = weak_from_this(), completion = std::move(completion)](auto rows) {
        if (auto self = weak.lock()) self->log(rows ? "commitments loaded: " + std::to_string(rows->size()) : "commitments not loaded");
        completion(std::move(rows));
    });
}

void PanelLoaders::loadInsights(std::function<void(std::optional<InsightsData>)> completion)
{
    calls_.loadInsightsReads([weak = weak_from_this(), completion = std::move(completion)](std::optional<GatedCalls::InsightsReads> reads) {
        auto self = weak.lock();
        // A missing loader or failed reads both complete with none. The log line is written only
        // when the loader still exists.
        if (!self || !reads) {
            if (self) self->log("insights not loaded");
            return completion(std::nullopt);
        }
        // Insights are computed against the current clock time at the moment the reads arrive.
        auto insights = computeInsights(reads->history, reads->drifts, self->clock_.now());
        self->log("insights loaded: " + std::to_string(insights.sessionsRun) + " sessions");
        completion(std::move(insights));
    });
}

void PanelLoaders::loadLedger(std::function<void(std::optional<LedgerData>)> completion)
{
    calls_.loadLedgerReads([weak = weak_from_this(), completion = std::move(completion)](std::optional<GatedCalls::LedgerReads> reads) {
        auto self = weak.lock();
        if (!self || !reads) {
            if (self) self->log("record not loaded");
            return completion(std::nullopt);
        }
        // The count is taken before compose consumes the entries, because after the move they
        // cannot be counted.
        auto entries = LedgerBuild::entries({std::move(reads->history), std::move(reads->titles), std::move(reads->evaporated), std::move(reads->setAside)});
        const auto count = entries.size();
        auto ledger = LedgerBuild::compose(std::move(entries), self->clock_.now());
        self->log("record loaded: " + std::to_string(count) + " entries in " + std::to_string(ledger.days.size()) + " days");
        completion(std::move(ledger));
    });
}

// ---------------------------------------------------------------- Drifts in a window

std::optional<double> PanelLoaders::fractionalMs(const std::string& text)
{
    // Only text with a 'T' and a '.' somewhere after it is accepted. A date-only text, or a time
    // with whole seconds, gives none even if ISO::date could read it.
    const auto t = text.find('T');
    if (t == std::string::npos || text.find('.', t) == std::string::npos) return std::nullopt;
    const auto at = ISO::date(text);
    if (!at) return std::nullopt;
    return loadersMs(*at);
}

// Drifts resolved as for_work or rescued are skipped. With `to`, drifts whose start is missing,
// unreadable or later than `to` are dropped. Every remaining row adds to `count`, but only rows
// with a duration feed `fast` and the median.
PanelLoaders::DriftSummary PanelLoaders::summarise(const std::vector<SupabaseClient::DriftRow>& rows, std::optional<WallTime> to)
{
    DriftSummary out;
    std::vector<double> durations;
    for (const auto& row : rows) {
        if (row.resolution && (*row.resolution == "for_work" || *row.resolution == "rescued")) continue;
        if (to) {
            const auto started = row.started_at ? fractionalMs(*row.started_at) : std::nullopt;
            if (!started || *started > loadersMs(*to)) continue;
        }
        ++out.count;
        if (row.duration_seconds) durations.push_back(static_cast<double>(*row.duration_seconds));
        // `detail` wins whenever present, even if it trims to nothing; in that case the row adds
        // no subject and `app_name` is not tried. Subjects keep first-seen order, without
        // duplicates.
        const std::optional<std::string>& source = row.detail ? row.detail : row.app_name;
        const std::string subject = source ? loadersTrimmed(*source) : std::string();
        if (!subject.empty() && std::find(out.subjects.begin(), out.subjects.end(), subject) == out.subjects.end()) out.subjects.push_back(subject);
    }
    std::sort(durations.begin(), durations.end());
    // Durations are in seconds and the threshold is in milliseconds, hence the factor 1000.
    out.fast = static_cast<int>(std::count_if(durations.begin(), durations.end(), [](double seconds) { return seconds * 1000 < kFastDriftMs; }));
    // With no durations, medianSec keeps its default. For an even count, the two middle values are
    // averaged: durations 10, 30, 50, 70 give (30 + 50) / 2 = 40. For an odd count, 10, 30, 50
    // give 30.
    if (!durations.empty()) {
        const auto middle = durations.size() / 2;
        out.medianSec = durations.size() % 2 ? durations[middle] : (durations[middle - 1] + durations[middle]) / 2;
    }
    return out;
}

void PanelLoaders::driftsIn(std::optional<WallTime> from, std::optional<WallTime> to, std::function<void(DriftSummary)> completion)
{
    // Without a start, an empty summary is posted rather than returned inline, so the completion
    // still runs later from the queue.
    if (!from) {
        queue_.post([completion = std::move(completion)] { completion({}); });
        return;
    }
    gate_.ensureFreshToken([weak = weak_from_this(), from = *from, to, completion = std::move(completion)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        // When the loader is gone, the empty summary is answered directly, without posting.
        if (!self) return completion({});
        if (!token.ok()) {
            self->queue_.post([completion = std::move(completion)] { completion({}); });
            return;
        }
        // A failed read is treated as no rows and yields an all-zero summary. `to` is passed on so
        // summarise applies the same upper bound.
        self->supa_.readDrifts(ISO::fmt(from), to ? std::optional<std::string>(ISO::fmt(*to)) : std::nullopt, token.value(),
            [to, completion = std::move(completion)](auto rows) { completion(summarise(rows.value_or(std::vector<SupabaseClient::DriftRow>{}), to)); });
    });
}

// ---------------------------------------------------------------- Recaps

std::optional<ActivitySegment> PanelLoaders::segment(const SupabaseClient::ActivityRow& row) { return loadersSegment(row.started_at, row.ended_at, row); }

std::optional<ActivitySegment> PanelLoaders::segment(const ActivityEvent& event) { return loadersSegment(event.started_at, event.ended_at, event); }

// Adds locally queued events that the backend rows did not include. Events already uploaded, or
// tagged with another session, are skipped. Events tagged with this session are kept whole.
std::vector<ActivitySegment> PanelLoaders::queuedSegments(const std::vector<ActivityEvent>& queued, const std::set<std::string>& uploaded,
    const std::string& sessionId, double windowStartMs, double windowEndMs)
{
    std::vector<ActivitySegment> out;
    for (const auto& event : queued) {
        if (uploaded.contains(event.ext_id)) continue; // already counted from the backend
        if (event.session_id && *event.session_id != sessionId) continue;
        auto seg = segment(event);
        if (!seg) continue;
        if (!event.session_id) {
            // Without a session id only its time inside the window belongs here.
            if (seg->endedAt <= windowStartMs || seg->startedAt >= windowEndMs) continue;
            seg->startedAt = std::max(seg->startedAt, windowStartMs);
            seg->endedAt = std::min(seg->endedAt, windowEndMs);
        }
        out.push_back(std::move(*seg));
    }
    return out;
}

void PanelLoaders::loadLedgerRecap(const LedgerData::Entry& entry, std::function<void(std::optional<std::string>)> completion)
{
    // Only a session entry with both bounds and a positive length gets a recap; anything else
    // completes with none at once.
    if (!entry.isSession() || !entry.startMs || !entry.endMs || *entry.endMs <= *entry.startMs) return completion(std::nullopt);
    // State the chained reads fill in turn. It is shared, so every callback keeps it alive until
    // the last completion.
    struct Recap {
        LedgerData::Entry entry;
        std::optional<JudgedTimeline> judged;
        std::optional<NotADestination::Timeline> between;
        std::vector<std::string> driftSubjects;
        std::vector<std::string> apps;
        std::vector<std::string> sites;
        std::vector<std::string> allow;
        std::function<void(std::optional<std::string>)> completion;
    };
    auto recap = std::make_shared<Recap>();
    recap->entry = entry;
    recap->completion = std::move(completion);
    // The local timelines are looked up only for an entry with an id, and only when their hooks
    // are set.
    if (!entry.id.empty()) {
        if (hooks.judgedTimeline) recap->judged = hooks.judgedTimeline(entry.id);
        if (hooks.betweenTimeline) recap->between = hooks.betweenTimeline(entry.id);
    }
    gate_.ensureFreshToken([weak = weak_from_this(), recap](TokenGate::TokenResult token) {
        auto self = weak.lock();
        // A token failure posts none to the queue. A loader that is gone answers none directly,
        // since its queue can no longer be reached.
        if (!self || !token.ok()) {
            if (self) self->queue_.post([recap] { recap->completion(std::nullopt); });
            else recap->completion(std::nullopt);
            return;
        }
        const std::string accessToken = token.value();
        const double startMs = *recap->entry.startMs;
        const double endMs = *recap->entry.endMs;
        // The reads run one after another, each from the last one's answer.
        auto activity = [weak, recap, accessToken, startMs, endMs] {
            auto self = weak.lock();
            if (!self) return recap->completion(std::nullopt);
            self->supa_.fetchSessionActivity(recap->entry.id, ISO::fmt(loadersFromMs(startMs)), ISO::fmt(loadersFromMs(endMs)), accessToken,
                [weak, recap, startMs, endMs](std::vector<SupabaseClient::ActivityRow> rows) {
                    auto self = weak.lock();
                    if (!self) return recap->completion(std::nullopt);
                    std::vector<ActivitySegment> segments;
                    for (const auto& row : rows) {
                        if (auto seg = segment(row)) segments.push_back(std::move(*seg));
                    }
                    // The two empty lists stand where loadRecapData passes the rejected and
                    // vouched subjects; this past-session recap passes none.
                    const auto result = OnContext::compute(segments, startMs, endMs, recap->apps, recap->sites, recap->allow, recap->driftSubjects, {}, {},
                        recap->judged, recap->between, self->browsers_);
                    auto line = OnContext::recapLine(result);
                    self->log("recap of " + recap->entry.id + (line ? ": a line" : ": no line"));
                    recap->completion(std::move(line));
                });
        };
        // The drift subjects are stored first, before the loader check, and the chain continues
        // only while the loader lives.
        self->driftsIn(loadersFromMs(startMs), loadersFromMs(endMs), [weak, recap, accessToken, activity](DriftSummary drifts) {
            recap->driftSubjects = std::move(drifts.subjects);
            auto self = weak.lock();
            if (!self) return recap->completion(std::nullopt);
            // An entry without a commitment skips the detail and context reads and goes straight
            // to activity.
            if (!recap->entry.commitmentId) return activity();
            const std::string commitmentId = *recap->entry.commitmentId;
            self->supa_.fetchCommitmentDetail(commitmentId, accessToken, [weak, recap, commitmentId, activity](SupabaseClient::CommitmentLookup lookup) {
                // A lookup that did not find the commitment leaves apps and sites empty, but the
                // chain still continues.
                if (lookup.kind == SupabaseClient::CommitmentLookup::Kind::found && lookup.detail) {
                    recap->apps = lookup.detail->apps.value_or(std::vector<std::string>{});
                    recap->sites = lookup.detail->sites.value_or(std::vector<std::string>{});
                }
                auto self = weak.lock();
                if (!self) return recap->completion(std::nullopt);
                // A failed or malformed resolve_context reply leaves the allow list empty, and the
                // activity step still runs.
                self->calls_.callBrainJSON("resolve_context", json{{"commitmentId", commitmentId}}, [recap, activity](std::optional<json> reply) {
                    recap->allow = loadersTexts(reply, "allow");
                    activity();
                });
            });
        });
    });
}

// Builds the recap for a running session from its backend activity plus still-queued local events.
// A missing loader or failed token completes with a default RecapData; only the token failure is
// posted.
void PanelLoaders::loadRecapData(const SessionView::Active& active, const std::vector<std::string>& driftSubjects, double windowStartMs, double windowEndMs,
    std::function<void(RecapData)> completion)
{
    gate_.ensureFreshToken([weak = weak_from_this(), active, driftSubjects, windowStartMs, windowEndMs, completion = std::move(completion)](
                               TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        if (!self) return completion({});
        if (!token.ok()) {
            self->queue_.post([completion = std::move(completion)] { completion({}); });
            return;
        }
        self->supa_.fetchSessionActivity(active.sessionId, ISO::fmt(loadersFromMs(windowStartMs)), ISO::fmt(loadersFromMs(windowEndMs)), token.value(),
            [weak, active, driftSubjects, windowStartMs, windowEndMs, completion = std::move(completion)](std::vector<SupabaseClient::ActivityRow> rows) mutable {
                auto self = weak.lock();
                if (!self) return completion({});
                std::vector<ActivitySegment> segments;
                std::set<std::string> uploaded;
                for (const auto& row : rows) {
                    // The uploaded ids let queuedSegments skip local events the backend already
                    // returned, so none is counted twice.
                    if (row.ext_id) uploaded.insert(*row.ext_id);
                    if (auto seg = segment(row)) segments.push_back(std::move(*seg));
                }
                const auto& h = self->hooks;
                if (h.queuedEvents) {
                    auto queued = queuedSegments(h.queuedEvents(), uploaded, active.sessionId, windowStartMs, windowEndMs);
                    segments.insert(segments.end(), std::make_move_iterator(queued.begin()), std::make_move_iterator(queued.end()));
                }
                // A missing hook contributes an empty list.
                const auto list = [](const auto& hook) { return hook ? hook() : std::vector<std::string>{}; };
                std::optional<JudgedTimeline> judged;
                std::optional<NotADestination::Timeline> between;
                // An empty session id skips both timeline lookups, so they stay none.
                if (!active.sessionId.empty()) {
                    if (h.judgedTimeline) judged = h.judgedTimeline(active.sessionId);
                    if (h.betweenTimeline) between = h.betweenTimeline(active.sessionId);
                }
                RecapData data;
                data.result = OnContext::compute(segments, windowStartMs, windowEndMs, active.expectedApps, active.expectedSites, list(h.learnedAllow),
                    driftSubjects, list(h.rejectedSubjects), list(h.vouchedSubjects), judged, between, self->browsers_);
                // The trajectory covers the same merged segments and the same window as the
                // result.
                data.trajectory = OnContext::trajectory(segments, {windowStartMs, windowEndMs});
                completion(std::move(data));
            });
    });
}
