#include "judgement/ForegroundClassifier.h"

#include "judgement/WordEmbedding.h"
#include "judgement/WorkspaceTruth.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/Utf8Text.h"
#include "records/WorkspaceSubject.h"

#include <algorithm>

using Verdicts = ForegroundClassifier::Outcome::Verdict;

namespace {

Verdicts verdictOf(const std::string& raw)
{
    if (raw == "relevant") return Verdicts::relevant;
    if (raw == "distracting") return Verdicts::distracting;
    return Verdicts::uncertain;
}

bool given(const std::optional<std::string>& text) { return text && !text->empty(); }

} // namespace

ForegroundClassifier::LocalScore ForegroundClassifier::LocalScore::of(const WordEmbedding& embedding)
{
    return {[&embedding] { return embedding.available(); },
        [&embedding](const WorkRelevance::Work& work, const WorkRelevance::Foreground& foreground) { return WorkRelevance::score(embedding, work, foreground); }};
}

ForegroundClassifier::ForegroundClassifier(MainQueue& queue, const Clock& clock, LocalScore local, SerialQueue& readQueue)
    : queue_(queue), clock_(clock), local_(std::move(local)), readQueue_(readQueue)
{
}

std::string ForegroundClassifier::labelOf(const Asked& asked)
{
    if (given(asked.host)) return *asked.host;
    if (given(asked.appName)) return *asked.appName;
    return asked.subject;
}

void ForegroundClassifier::consider(const std::string& subject, const std::string& commitmentId, const std::optional<std::string>& ruleReason,
    const WorkRelevance::Work& work, const std::optional<std::string>& appName, const std::optional<std::string>& host,
    const std::optional<std::string>& title, const std::optional<Evidence>& evidence, std::function<void()> onFlag)
{
    inFlight_ = {};
    if (ruleReason) {
        flagged_.reset();
        return;
    }
    const std::string key = keyOf(commitmentId, subject);
    names_[key] = {appName, host};
    Asked asked{subject, commitmentId, appName, host, title, std::move(onFlag)};

    const auto scheduleRead = [&] {
        if (!evidence || asking() || !ask || !readDue(key)) return;
        inFlight_ = queue_.after(kDebounce, [this, evidence = *evidence, asked] { startRead(evidence, asked); });
    };

    if (const auto found = decided_.find(key); found != decided_.end()) {
        if (found->second.flags()) {
            flagged_ = Verdict{subject, commitmentId, labelOf(asked), found->second.confidence};
        } else {
            flagged_.reset();
        }
        scheduleRead();
        return;
    }
    flagged_.reset();
    // Without vectors an undecided subject is neither settled, asked nor read.
    if (!local_.available || !local_.available()) return;
    if (evidence) return scheduleRead();

    const auto score = local_.score ? local_.score(work, WorkRelevance::Foreground{appName, host, title}) : std::nullopt;
    if (score && *score >= kSettleAt) {
        setDecided(commitmentId, subject, Outcome{Verdicts::relevant, *score, Outcome::Source::localSettled});
        return;
    }
    if (asking() || !ask) return;
    inFlight_ = queue_.after(kDebounce, [this, asked] { send(begin(), asked, std::nullopt); });
}

std::optional<ForegroundClassifier::Outcome> ForegroundClassifier::knownOutcome(const std::string& subject, const std::string& commitmentId) const
{
    const auto found = decided_.find(keyOf(commitmentId, subject));
    return found == decided_.end() ? std::nullopt : std::optional(found->second);
}

bool ForegroundClassifier::readDue(const std::string& key) const
{
    const auto found = excerpts_.find(key);
    if (found == excerpts_.end()) return true;
    const Seconds since = clock_.uptime() - found->second.at;
    return since >= (found->second.retrySoon ? kRetrySoon : kReadAgain);
}

void ForegroundClassifier::setDecided(const std::string& commitmentId, const std::string& subject, const std::optional<Outcome>& outcome)
{
    const std::string key = keyOf(commitmentId, subject);
    std::optional<Verdicts> before;
    if (const auto found = decided_.find(key); found != decided_.end()) before = found->second.verdict;
    if (!outcome) {
        decided_.erase(key);
        if (!before) return;
    } else {
        decided_[key] = *outcome;
        if (before == outcome->verdict) return;
    }
    if (onVerdictChange) onVerdictChange(subject, commitmentId, outcome ? std::optional(outcome->verdict) : std::nullopt);
}

void ForegroundClassifier::send(std::uint64_t ticket, const Asked& asked, const std::optional<std::string>& excerpt)
{
    // A hook that never answers would stop every later ask: its silence
    // becomes the failure answer.
    askTimeout_ = queue_.after(kAskTimeout, [this, ticket, asked] {
        const Asked copy = asked; // answering cancels this timer, and with it `asked`
        answered(ticket, copy, "uncertain", 0);
    });
    ask(asked.appName, asked.host, asked.title, excerpt,
        [weak = weak_from_this(), &queue = queue_, ticket, asked](const std::string& verdict, double confidence) {
            queue.post([weak, ticket, asked, verdict, confidence] {
                if (auto self = weak.lock()) self->answered(ticket, asked, verdict, confidence);
            });
        });
}

void ForegroundClassifier::answered(std::uint64_t ticket, const Asked& asked, const std::string& verdict, double confidence)
{
    // An answer to an ask from before reset(), or one already timed out.
    if (ticket != busy_) return;
    busy_ = 0;
    askTimeout_ = {};
    const Outcome outcome{verdictOf(verdict), confidence, Outcome::Source::remote};
    setDecided(asked.commitmentId, asked.subject, outcome);
    if (onOutcome) onOutcome(asked.subject, asked.commitmentId, outcome);
    if (outcome.verdict == Verdicts::distracting && confidence >= kFlagAt) {
        flagged_ = Verdict{asked.subject, asked.commitmentId, labelOf(asked), confidence};
        if (asked.onFlag) asked.onFlag();
    }
}

void ForegroundClassifier::startRead(Evidence evidence, Asked asked)
{
    if (asking()) return;
    const std::uint64_t ticket = begin();
    readQueue_.async([weak = weak_from_this(), &queue = queue_, ticket, evidence = std::move(evidence), asked = std::move(asked)] {
        WindowText::Read read = evidence.reader ? evidence.reader() : WindowText::Read{};
        queue.post([weak, ticket, ifShort = evidence.ifShort, asked, read = std::move(read)] {
            if (auto self = weak.lock()) self->readDone(ticket, ifShort, asked, read);
        });
    });
}

void ForegroundClassifier::readDone(std::uint64_t ticket, ShortRead ifShort, const Asked& asked, const WindowText::Read& read)
{
    if (ticket != busy_) return; // a read begun before reset()
    const std::string key = keyOf(asked.commitmentId, asked.subject);
    const std::string excerpt = WindowText::newest({read.text.value_or("")}, kExcerptCap);
    const std::size_t length = Utf8Text::length(excerpt);
    const bool isShort = length < kShortBelow;
    std::optional<ExcerptState> prior;
    if (const auto found = excerpts_.find(key); found != excerpts_.end()) prior = found->second;
    excerpts_[key] = ExcerptState{clock_.uptime(), isShort ? std::set<std::size_t>{} : WindowText::fingerprint(excerpt), isShort, read.settling};

    if (decided_.count(key)) {
        if (prior && !WindowText::materiallyDifferent(prior->print, excerpts_[key].print)) {
            busy_ = 0;
            return;
        }
        setDecided(asked.commitmentId, asked.subject, std::nullopt);
        clearFlagOf(asked.subject, asked.commitmentId);
    }
    if (!ask) {
        busy_ = 0;
        return;
    }
    if (!isShort) return send(ticket, asked, excerpt);
    if (ifShort == ShortRead::askTitleOnly) return send(ticket, asked, std::nullopt);
    busy_ = 0;
}

void ForegroundClassifier::clearFlagOf(const std::string& subject, const std::string& commitmentId)
{
    if (flagged_ && flagged_->subject == subject && flagged_->commitmentId == commitmentId) flagged_.reset();
}

void ForegroundClassifier::forget(const std::string& subject, const std::string& commitmentId)
{
    setDecided(commitmentId, subject, std::nullopt);
    names_.erase(keyOf(commitmentId, subject));
    excerpts_.erase(keyOf(commitmentId, subject));
    clearFlagOf(subject, commitmentId);
}

void ForegroundClassifier::forget(const WorkspaceSubject& member, const std::string& commitmentId)
{
    const std::string prefix = commitmentId + "|";
    std::vector<Candidate> candidates;
    for (const auto& [key, names] : names_) {
        if (key.starts_with(prefix)) candidates.push_back({key.substr(prefix.size()), names.first, names.second});
    }
    if (flagged_ && flagged_->commitmentId == commitmentId
        && std::none_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.subject == flagged_->subject; })) {
        candidates.push_back({flagged_->subject, std::nullopt, std::nullopt});
    }
    for (const auto& subject : cacheKeys(member, candidates)) forget(subject, commitmentId);
}

std::vector<std::string> ForegroundClassifier::cacheKeys(const WorkspaceSubject& member, const std::vector<Candidate>& among)
{
    std::vector<std::string> keys;
    const auto add = [&](const std::string& subject) {
        if (std::find(keys.begin(), keys.end(), subject) == keys.end()) keys.push_back(subject);
    };
    const std::string& k = member.key;
    if (member.kind == WorkspaceSubject::Kind::website) {
        add("site:" + k);
        for (const auto& candidate : among) {
            if (!candidate.subject.starts_with("site:")) continue;
            const std::string host = candidate.subject.substr(5);
            if (host == k || host.ends_with("." + k)) add(candidate.subject);
        }
        return keys;
    }
    for (const auto& candidate : among) {
        if (candidate.subject.starts_with("site:") || !candidate.appName) continue;
        if (WorkspaceTruth::appNameMatchesAnyOf(*candidate.appName, {k})) add(candidate.subject);
    }
    return keys;
}

void ForegroundClassifier::reset()
{
    decided_.clear();
    names_.clear();
    excerpts_.clear();
    inFlight_ = {};
    askTimeout_ = {};
    busy_ = 0;
    flagged_.reset();
}
