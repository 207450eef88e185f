#pragma once

#include "records/DualUse.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class MainQueue;

// Asks the backend, once per page and at most twenty times a session,
// whether a caught page of a dual-use site belongs to the work, and keeps
// the answer for the session. A relevant answer can let the page through
// (rescue), a distracting one confirm the catch; which of them act is read
// from two switches at every use, and every answer writes a trace line
// saying what the judge did or would have done.
//
// Main thread. Replies may come from any thread; they hop to the main
// queue. `reset()` empties the judge for a new session: an answer to an
// ask made before it is dropped, as is one that arrives after the judge is
// gone. Owned through a shared_ptr.
class PageJudge : public std::enable_shared_from_this<PageJudge> {
public:
    static constexpr int kMaxAsks = 20;
    static constexpr double kRelevantAt = 0.7;
    static constexpr double kDistractingAt = 0.75;

    struct Request {
        std::string host;
        std::string title;
        DualUse::Page page = DualUse::Page::other;
        std::optional<std::string> query; // the search query in the page's address
        std::optional<std::string> searchedFor; // the search that led to this item page
        std::optional<std::string> excerpt; // the page's text

        bool operator==(const Request&) const = default;
    };

    struct Verdict {
        enum class Kind { relevant, distracting, uncertain };
        Kind kind = Kind::uncertain;
        double confidence = 0; // relevant and distracting only

        static Verdict uncertain() { return {}; }
        bool operator==(const Verdict&) const = default;
    };

    enum class Effect { rescue, caught };

    using Reply = std::function<void(const std::string& verdict, double confidence)>;
    using Ask = std::function<void(const Request&, Reply)>;

    // `trace` gets each line without its "[judge]" tag; the delegate hands
    // it to the trace log as a value of a fixed format.
    PageJudge(MainQueue& queue, std::function<bool()> live, std::function<bool()> rescueLive, std::function<void(const std::string&)> trace);

    Ask ask;                       // installed by the delegate; without it nothing is asked
    std::function<void()> onVerdict; // after each stored verdict; the monitor runs a guard check

    // Asks about the page unless it has a verdict, is being asked about,
    // the session's asks are used up or there is no hook. `request` is
    // called only when an ask is made.
    void consider(const std::string& commitmentId, const std::string& pageKey, DualUse::Page page, const std::function<Request()>& request);
    std::optional<Effect> appliedEffect(const std::string& commitmentId, const std::string& pageKey) const;
    std::optional<Verdict> verdict(const std::string& commitmentId, const std::string& pageKey) const;
    bool inFlight(const std::string& commitmentId, const std::string& pageKey) const;
    int asked() const { return asked_; }
    void reset();

    // The reply as the judge keeps it: relevant from 0.7, distracting from
    // 0.75, everything else uncertain. Strings compare exactly.
    static Verdict mapReply(const std::string& verdict, double confidence);
    // The tab title names nothing but the site.
    static bool titleIsPlaceholder(std::string_view title, std::string_view site);
    // Fewer than four words of two letters or more.
    static bool titleSaysLittle(std::string_view title);

private:
    static std::string keyOf(const std::string& commitmentId, const std::string& pageKey) { return commitmentId + "|" + pageKey; }
    void answered(std::uint64_t generation, const std::string& key, DualUse::Page page, const std::string& verdict, double confidence);

    MainQueue& queue_;
    std::function<bool()> live_;
    std::function<bool()> rescueLive_;
    std::function<void(const std::string&)> trace_;
    std::map<std::string, Verdict> verdicts_;
    std::set<std::string> inFlight_;
    int asked_ = 0;
    std::uint64_t generation_ = 0; // grows with every reset
};
