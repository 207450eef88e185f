#include "sensing/ActivityTracker.h"

#include "judgement/Categorizer.h"
#include "platform/ISO.h"
#include "platform/SerialQueue.h"
#include "platform/Utf8Text.h"
#include "platform/WireDevice.h"
#include "sensing/ActivityTitlePolicy.h"
#include "store/SessionStore.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono;

namespace {

constexpr Seconds kAwayForFocus{30.0};
constexpr Seconds kFullReadLimit{600.0};
constexpr Seconds kRecentLaunch{30.0};
constexpr double kSelfActivatedQuiet = 2.0;
constexpr std::size_t kMaxDoc = 200;

double secondsBetween(WallTime from, WallTime to) { return duration<double>(to - from).count(); }

NotADestination::Policy policyOf(ActivationPolicy policy)
{
    switch (policy) {
    case ActivationPolicy::regular: return NotADestination::Policy::regular;
    case ActivationPolicy::accessory: return NotADestination::Policy::accessory;
    case ActivationPolicy::prohibited: return NotADestination::Policy::prohibited;
    }
    return NotADestination::Policy::regular;
}

std::string extId(const std::string& deviceId, WallTime start)
{
    return deviceId + "-" + std::to_string(duration_cast<milliseconds>(start.time_since_epoch()).count());
}

std::optional<std::string> firstChars(const std::optional<std::string>& text, std::size_t count)
{
    if (!text) return std::nullopt;
    return Utf8Text::prefix(*text, count);
}

} // namespace

ActivityTracker::ActivityTracker(Services services, std::string deviceId, std::string ownBundleId)
    : s_(services), deviceId_(std::move(deviceId)), ownBundleId_(std::move(ownBundleId))
{
}

ActivityTracker::~ActivityTracker() = default;

void ActivityTracker::start()
{
    if (running_) return;
    running_ = true;
    checkpointed_ = true;
    if (!recovered_) {
        recovered_ = true;
        recoverInFlight();
    }
    activated_ = s_.apps.onActivated([this](const std::optional<AppInstance>& app) { activeAppChanged(app); });
    sleeping_ = s_.power.onWillSleep([this](const PowerEvents::SleepHold&) { willSleep(); });
    waking_ = s_.power.onDidWake([this] { didWake(); });
    idleTimer_ = s_.queue.every(kIdleTick, [this] { checkIdle(); });
    focusTimer_ = s_.queue.every(kFocusTick, [this] { sampleFocus(); });
    beginSegment(s_.apps.frontmost(), std::nullopt);
}

void ActivityTracker::stop()
{
    if (!running_) return;
    running_ = false;
    activated_.reset();
    sleeping_.reset();
    waking_.reset();
    idleTimer_.cancel();
    focusTimer_.cancel();
    nothingTimer_.cancel();
    finalizeCurrent(segmentEnd(), 0);
    nothingSince_.reset();
}

void ActivityTracker::beginSegment(const std::optional<AppInstance>& app, std::optional<double> quietBefore)
{
    if (!app || !running_) return;
    if (app->bundleId == ownBundleId_) return; // never a segment for this program
    if (app->bundleId && app->name && !app->name->empty()) lastExternalApp_ = {*app->bundleId, *app->name};
    const WallTime t = now();
    current_ = Segment{app->bundleId, app->name, app->pid, t, userId ? userId() : std::nullopt};

    std::optional<double> quiet;
    if (quietBefore && std::isfinite(*quietBefore) && *quietBefore >= 0) {
        quiet = *quietBefore;
        if (app->launchDate) {
            const double sinceLaunch = secondsBetween(*app->launchDate, t);
            if (std::isfinite(sinceLaunch) && sinceLaunch >= 0 && sinceLaunch < kRecentLaunch.count()) *quiet -= sinceLaunch;
        }
    }
    activation_ = NotADestination::Activation{policyOf(app->policy), quiet, t};
    wentIdle_ = false;
    resetSegmentState();
    scheduleCheckpoints();
}

void ActivityTracker::scheduleCheckpoints()
{
    checkpointTitleAt_.reset();
    checkpointTimer_ = s_.queue.after(kMinSegment, [this] {
        checkpoint();
        checkpointTimer_ = s_.queue.every(kCheckpointEvery, [this] { checkpoint(); });
    });
}

void ActivityTracker::resetSegmentState()
{
    segIdle_ = 0;
    cadence_.resetSegment();
    segDocs_.clear();
    segDocOrder_.clear();
    segHost_.reset();
}

std::int64_t ActivityTracker::finalIdleMs(double accumulated, double correction, double duration)
{
    const double x = accumulated - correction;
    if (!(x >= 0) || !(duration >= 0)) return 0;
    return static_cast<std::int64_t>(std::min(x, duration) * 1000.0);
}

std::int64_t ActivityTracker::finalTypingMs(double measured, double duration)
{
    if (!(measured >= 0) || !(duration >= 0)) return 0;
    return static_cast<std::int64_t>(std::min(measured, duration * 1000.0));
}

ActivityTracker::HostTransition ActivityTracker::hostTransition(const std::optional<std::string>& recorded,
                                                                const std::optional<std::string>& observed)
{
    if (!observed || observed->empty()) return HostTransition::keep;
    if (!recorded) return HostTransition::adopt;
    if (*recorded == *observed) return HostTransition::keep;
    return HostTransition::split;
}

std::optional<std::string> ActivityTracker::topDocument() const
{
    std::optional<std::string> best;
    double bestSeconds = 0;
    for (const auto& doc : segDocOrder_) {
        const double seconds = segDocs_.at(doc);
        if (!best || seconds > bestSeconds) { // of equal times, the first seen wins
            best = doc;
            bestSeconds = seconds;
        }
    }
    return best;
}

void ActivityTracker::finalizeCurrent(WallTime end, double idleRunupCorrection)
{
    if (!current_) return;
    const Segment segment = *current_;
    current_.reset();
    checkpointTimer_.cancel();
    if (checkpointed_) s_.files.async(s_.store.inFlightClear());
    checkpointed_ = false;
    const double accumulated = segIdle_;
    segIdle_ = 0;
    const double duration = secondsBetween(segment.start, end);
    if (duration < kMinSegment.count()) return;

    QueuedActivity row;
    row.userId = segment.userId;
    auto& e = row.event;
    e.ext_id = extId(deviceId_, segment.start);
    e.device = WireDevice::kDesktop;
    e.started_at = ISO::fmt(segment.start);
    e.ended_at = ISO::fmt(end);
    e.app_bundle = segment.bundle;
    e.app_name = segment.name;
    e.window_title = uploadTitle(segment.bundle, segment.pid);
    e.category_hint = Categorizer::hint(segment.bundle);
    e.idle_ms = finalIdleMs(accumulated, idleRunupCorrection, duration);
    e.session_id = liveSessionId ? liveSessionId() : std::nullopt;
    e.doc_title = firstChars(topDocument(), kMaxDoc);
    e.typing_ms = finalTypingMs(cadence_.typingMs(), duration);
    e.chars_added = cadence_.charsAdded();
    if (didFinalize) didFinalize(row);
}

void ActivityTracker::checkIdle()
{
    if (!running_) return;
    double s = s_.input.secondsSinceAnyInput().count();
    if (s >= kIdleFloor.count() && s < kIdleThreshold.count()) segIdle_ += kIdleTick.count();
    s = s_.input.secondsSinceAnyInput().count();
    if (s >= kIdleThreshold.count()) {
        if (wentIdle_) return;
        // The segment ends at the last input, or at its own start when that
        // input came before it or none was ever seen (an infinite age); the
        // idle ticks counted between the floor and the threshold fall
        // outside it now.
        const double sinceStart = current_ ? secondsBetween(current_->start, now()) : 0.0;
        finalizeCurrent(now() - duration_cast<WallTime::duration>(Seconds(std::min(s, sinceStart))), kIdleRunup.count());
        wentIdle_ = true;
        return;
    }
    if (wentIdle_) {
        wentIdle_ = false;
        beginSegment(s_.apps.frontmost(), std::nullopt);
    }
}

void ActivityTracker::sampleFocus()
{
    if (!running_ || wentIdle_ || !current_) return;
    if (s_.input.secondsSinceAnyInput() >= kAwayForFocus) return; // nothing is read while the user is away
    const auto reading = focusContext ? focusContext(current_->pid, current_->bundle) : std::nullopt;
    cadence_.sample(s_.input.secondsSinceKey().count(), reading, kFocusTick.count());
    if (reading && reading->doc && !reading->doc->empty()) {
        const auto& doc = *reading->doc;
        if (!segDocs_.count(doc)) segDocOrder_.push_back(doc);
        segDocs_[doc] += kFocusTick.count();
    }
}

void ActivityTracker::checkpoint()
{
    if (!current_ || wentIdle_) return;
    const WallTime t = now();
    const bool young = secondsBetween(current_->start, t) < kFullReadLimit.count();
    if (!young) {
        checkpointTitle_ = current_->name;
    } else if (!checkpointTitleAt_ || secondsBetween(*checkpointTitleAt_, t) >= kMinSegment.count()) {
        checkpointTitle_ = uploadTitle(current_->bundle, current_->pid);
        checkpointTitleAt_ = t;
    }
    SessionStore::InFlight record;
    record.bundle = current_->bundle;
    record.name = current_->name;
    record.title = checkpointTitle_;
    record.hint = Categorizer::hint(current_->bundle);
    record.start = current_->start;
    record.lastSeen = t;
    record.idle = segIdle_;
    record.doc = young ? firstChars(topDocument(), kMaxDoc) : std::nullopt;
    record.typingMs = cadence_.typingMs();
    record.chars = cadence_.charsAdded();
    record.userId = current_->userId;
    s_.files.async(s_.store.inFlightWrite(record));
    checkpointed_ = true;
}

void ActivityTracker::recoverInFlight()
{
    // Read and cleared on the file queue ahead of every checkpoint this
    // tracker queues there, so none overwrites it unread; the record comes
    // back on the main queue.
    s_.files.async([read = s_.store.inFlightRead(), clear = s_.store.inFlightClear(), &queue = s_.queue,
                    done = lifetime_.guard([this](const SessionStore::InFlight& record) { recovered(record); })] {
        auto record = read();
        if (!record) return;
        clear();
        queue.post([done, record = std::move(*record)]() mutable { done(record); });
    });
}

void ActivityTracker::recovered(const SessionStore::InFlight& record)
{
    if (!record.recoverable()) return; // how long ago it was written plays no part
    const double d = secondsBetween(record.start, record.lastSeen);
    // A checkpoint that does not say whose it was cannot be uploaded for
    // anyone.
    if (!record.userId) return;
    QueuedActivity row;
    row.userId = record.userId;
    auto& e = row.event;
    e.ext_id = extId(deviceId_, record.start);
    e.device = WireDevice::kDesktop;
    e.started_at = ISO::fmt(record.start);
    e.ended_at = ISO::fmt(record.lastSeen);
    e.app_bundle = record.bundle;
    e.app_name = record.name;
    e.window_title = record.title;
    e.category_hint = record.hint;
    e.idle_ms = finalIdleMs(record.idle.value_or(0), 0, d);
    e.doc_title = record.doc;
    if (record.typingMs) e.typing_ms = finalTypingMs(*record.typingMs, d);
    e.chars_added = record.chars;
    if (didFinalize) didFinalize(row);
}

std::optional<BrowserTab::Tab> ActivityTracker::routedTab(const std::string& bundle) { return s_.tabs.read(bundle); }

std::optional<std::string> ActivityTracker::uploadTitle(const std::optional<std::string>& bundle, std::int32_t pid)
{
    const auto running = s_.apps.app(pid);
    const std::optional<std::string> appName = running ? running->name : std::nullopt;
    const auto& browsers = s_.tabs.browsers();
    if (bundle && browsers.isBrowser(*bundle)) {
        if (segHost_) return ActivityTitlePolicy::title(bundle, segHost_, appName, std::nullopt, browsers);
        if (!BrowserTab::isChromiumOrSafari(*bundle)) {
            return ActivityTitlePolicy::title(bundle, std::nullopt, appName, std::nullopt, browsers);
        }
        const auto tab = routedTab(*bundle);
        return ActivityTitlePolicy::title(bundle, tab ? tab->host() : std::nullopt, appName, std::nullopt, browsers);
    }
    if (bundle) return ActivityTitlePolicy::title(bundle, std::nullopt, appName, windowTitle(pid), browsers);
    if (auto title = ActivityTitlePolicy::cut(windowTitle(pid))) return title;
    return ActivityTitlePolicy::cut(appName);
}

std::optional<std::string> ActivityTracker::windowTitle(std::int32_t pid) const
{
    if (!s_.trust.isTrusted()) return std::nullopt;
    auto title = s_.apps.windowTitle(pid);
    if (!title || title->empty()) return std::nullopt;
    return title;
}

std::optional<BrowserTab::Tab> ActivityTracker::currentBrowserTab()
{
    if (!current_ || !current_->bundle || !s_.tabs.browsers().isBrowser(*current_->bundle)) return std::nullopt;
    return routedTab(*current_->bundle);
}

void ActivityTracker::noteBrowserHost(const std::optional<std::string>& host, const std::string& bundle)
{
    if (!running_ || wentIdle_ || !current_) return;
    if (current_->bundle != bundle || !s_.tabs.browsers().isBrowser(bundle)) return;
    switch (hostTransition(segHost_, host)) {
    case HostTransition::keep: return;
    case HostTransition::adopt: segHost_ = host; return;
    case HostTransition::split: {
        const WallTime t = now();
        const Segment same = *current_;
        finalizeCurrent(t, 0);
        // The same application goes on under the new host; how it came to
        // the front stays as it was.
        current_ = Segment{same.bundle, same.name, same.pid, t, same.userId};
        resetSegmentState();
        segHost_ = host;
        scheduleCheckpoints();
        return;
    }
    }
}

void ActivityTracker::activeAppChanged(const std::optional<AppInstance>& app)
{
    if (!running_) return;
    if (!app) {
        if (!nothingSince_) nothingSince_ = now();
        nothingTimer_ = s_.queue.after(kNothingInFrontSettle, [this] { nothingInFrontSettled(); });
        return;
    }
    const bool cameBack = nothingSince_ && current_ && current_->pid == app->pid;
    nothingSince_.reset();
    nothingTimer_.cancel();
    if (cameBack) return; // a moment of nothing in front does not split the segment
    const double quiet = s_.input.secondsSinceDeliberateInput().count();
    finalizeCurrent(now(), 0);
    beginSegment(app, quiet);
}

void ActivityTracker::nothingInFrontSettled()
{
    // Nothing stayed in front: the segment ended when it went away, and
    // none opens until an application comes to the front.
    finalizeCurrent(segmentEnd(), 0);
    nothingSince_.reset();
}

void ActivityTracker::willSleep()
{
    finalizeCurrent(segmentEnd(), 0);
    nothingSince_.reset();
    nothingTimer_.cancel();
}

void ActivityTracker::didWake()
{
    if (!running_) return;
    beginSegment(s_.apps.frontmost(), std::nullopt);
}

std::optional<ActivityTracker::Standing> ActivityTracker::currentStanding(WallTime at) const
{
    if (!current_ || !activation_) return std::nullopt;
    const double m = s_.input.secondsSinceDeliberateInput().count();
    const bool usable = std::isfinite(m) && m >= 0;
    const bool inputSince = usable && secondsBetween(activation_->at, at) > m;
    if (current_->bundle && s_.tabs.browsers().isBrowser(*current_->bundle)) return Standing{std::nullopt, activation_->at};
    bool regularNow = true;
    if (const auto app = s_.apps.app(current_->pid)) regularNow = app->policy == ActivationPolicy::regular;
    if (activation_->policy != NotADestination::Policy::regular || !regularNow) {
        return Standing{NotADestination::Kind::accessory, activation_->at};
    }
    const bool quietBefore = activation_->quiet && *activation_->quiet > kSelfActivatedQuiet;
    if (quietBefore && !inputSince) return Standing{NotADestination::Kind::selfActivated, activation_->at};
    if (quietBefore && inputSince) {
        const WallTime lastInput = at - duration_cast<WallTime::duration>(Seconds(m));
        return Standing{std::nullopt, std::max(lastInput, activation_->at)};
    }
    return Standing{std::nullopt, activation_->at};
}

std::optional<nlohmann::json> ActivityTracker::liveFocus()
{
    if (!current_ || wentIdle_) return std::nullopt;
    nlohmann::json facts = nlohmann::json::object();
    if (current_->name) facts["app"] = *current_->name;
    else if (current_->bundle) facts["app"] = *current_->bundle;
    if (const auto tab = currentBrowserTab()) {
        if (auto host = tab->host()) facts["site"] = *host;
        const std::string title = Utf8Text::trimmed(tab->title);
        if (!title.empty()) facts["pageTitle"] = Utf8Text::prefix(title, kMaxDoc);
    }
    if (auto doc = topDocument()) facts["doc"] = Utf8Text::prefix(*doc, kMaxDoc);
    facts["minutes"] = static_cast<std::int64_t>(secondsBetween(current_->start, now()) / 60.0);
    if (s_.trust.isTrusted()) {
        facts["typingMs"] = static_cast<std::int64_t>(cadence_.typingMs());
        facts["charsAdded"] = cadence_.charsAdded();
    }
    if (!facts.contains("app") && !facts.contains("site")) return std::nullopt;
    return facts;
}
