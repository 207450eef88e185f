#pragma once

#include "judgement/WindowText.h"
#include "judgement/WorkRelevance.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MainQueue;
class SerialQueue;
class WordEmbedding;
struct WorkspaceSubject;

// Decides, per subject and commitment, whether a foreground that the
// built-in rules left alone belongs to the work: settled on the device when
// the word-vector score is confident, otherwise asked of the backend
// through `ask`, with an excerpt of the window's or page's text when one
// can be read. Of an excerpt only its fingerprint is kept, to tell when the
// text has changed enough to ask again. A confident remote "distracting"
// becomes the standing flag.
//
// Main thread. One ask or read is under way at a time, begun 0.35 s after
// the last consider, so a burst of focus changes asks about the last one
// only. Reads run on `readQueue` and hop back; replies may come from any
// thread and hop back. An ask unanswered after 70 s is answered
// ("uncertain", 0). `reset()` drops every reply and read begun before it.
// Owned through a shared_ptr; what arrives after it is gone does nothing.
class ForegroundClassifier : public std::enable_shared_from_this<ForegroundClassifier> {
public:
    static constexpr Seconds kDebounce{0.35};
    static constexpr Seconds kReadAgain{60.0};
    static constexpr Seconds kRetrySoon{3.0};
    static constexpr Seconds kAskTimeout{70.0};
    static constexpr double kSettleAt = 0.55;
    static constexpr double kFlagAt = 0.75;
    static constexpr std::size_t kShortBelow = 40;
    static constexpr std::size_t kExcerptCap = 800;

    struct Outcome {
        enum class Verdict { relevant, distracting, uncertain };
        enum class Source { localSettled, remote };
        Verdict verdict = Verdict::uncertain;
        double confidence = 0;
        Source source = Source::remote;

        // A confident remote "distracting".
        bool flags() const { return source == Source::remote && verdict == Verdict::distracting && confidence >= kFlagAt; }
        bool operator==(const Outcome&) const = default;
    };

    // The standing flag.
    struct Verdict {
        std::string subject;
        std::string commitmentId;
        std::string label; // the host, else the application name, else the subject
        double confidence = 0;
        bool operator==(const Verdict&) const = default;
    };

    enum class ShortRead { askNothing, askTitleOnly };

    // More text about the subject: a reader run on the read queue, and what
    // to do when it reads fewer than 40 characters. None: nothing to read.
    struct Evidence {
        std::function<WindowText::Read()> reader;
        ShortRead ifShort = ShortRead::askNothing;
    };

    using Reply = std::function<void(const std::string& verdict, double confidence)>;
    using Ask = std::function<void(const std::optional<std::string>& appName, const std::optional<std::string>& host,
        const std::optional<std::string>& title, const std::optional<std::string>& excerpt, Reply reply)>;

    // A subject with what was last passed for it, for `cacheKeys`.
    struct Candidate {
        std::string subject;
        std::optional<std::string> appName;
        std::optional<std::string> host;
    };

    // The device's own relevance score: whether word vectors exist at all,
    // and the score of a foreground against the work (none when it cannot
    // be had).
    struct LocalScore {
        std::function<bool()> available;
        std::function<std::optional<double>(const WorkRelevance::Work&, const WorkRelevance::Foreground&)> score;

        // WorkRelevance's score on these vectors; the embedding must outlive it.
        static LocalScore of(const WordEmbedding& embedding);
    };

    ForegroundClassifier(MainQueue& queue, const Clock& clock, LocalScore local, SerialQueue& readQueue);

    Ask ask; // installed by the delegate; without it nothing is asked or read
    std::function<void(const std::string& subject, const std::string& commitmentId, const Outcome&)> onOutcome;
    std::function<void(const std::string& subject, const std::string& commitmentId, std::optional<Outcome::Verdict>)> onVerdictChange;

    void consider(const std::string& subject, const std::string& commitmentId, const std::optional<std::string>& ruleReason,
        const WorkRelevance::Work& work, const std::optional<std::string>& appName, const std::optional<std::string>& host,
        const std::optional<std::string>& title, const std::optional<Evidence>& evidence, std::function<void()> onFlag);

    std::optional<Outcome> knownOutcome(const std::string& subject, const std::string& commitmentId) const;
    const std::optional<Verdict>& flagged() const { return flagged_; }
    bool asking() const { return busy_ != 0; }

    void forget(const std::string& subject, const std::string& commitmentId);
    // Every cached subject that the workspace member covers.
    void forget(const WorkspaceSubject& member, const std::string& commitmentId);
    void reset();

    static std::vector<std::string> cacheKeys(const WorkspaceSubject& member, const std::vector<Candidate>& among);

private:
    struct ExcerptState {
        MonoTime at{};
        std::set<std::size_t> print; // empty for a short excerpt
        bool isShort = false;
        bool retrySoon = false;
    };
    // What a pending ask or read is about.
    struct Asked {
        std::string subject;
        std::string commitmentId;
        std::optional<std::string> appName;
        std::optional<std::string> host;
        std::optional<std::string> title;
        std::function<void()> onFlag;
    };

    static std::string keyOf(const std::string& commitmentId, const std::string& subject) { return commitmentId + "|" + subject; }
    static std::string labelOf(const Asked& asked);
    bool readDue(const std::string& key) const;
    void setDecided(const std::string& commitmentId, const std::string& subject, const std::optional<Outcome>& outcome);
    std::uint64_t begin() { return busy_ = ++lastTicket_; }
    void send(std::uint64_t ticket, const Asked& asked, const std::optional<std::string>& excerpt);
    void answered(std::uint64_t ticket, const Asked& asked, const std::string& verdict, double confidence);
    void startRead(Evidence evidence, Asked asked);
    void readDone(std::uint64_t ticket, ShortRead ifShort, const Asked& asked, const WindowText::Read& read);
    void clearFlagOf(const std::string& subject, const std::string& commitmentId);

    MainQueue& queue_;
    const Clock& clock_;
    LocalScore local_;
    SerialQueue& readQueue_;

    std::map<std::string, Outcome> decided_;
    std::map<std::string, std::pair<std::optional<std::string>, std::optional<std::string>>> names_; // key -> (app, host)
    std::map<std::string, ExcerptState> excerpts_;
    std::optional<Verdict> flagged_;
    // The ask or read under way (0: none). Tickets grow with every start,
    // and reset() forgets the one under way, so only the answer to the
    // current start is taken.
    std::uint64_t busy_ = 0;
    std::uint64_t lastTicket_ = 0;
    // Members: destroying the classifier cancels them, so they may capture `this`.
    TimerHandle inFlight_;
    TimerHandle askTimeout_;
};
