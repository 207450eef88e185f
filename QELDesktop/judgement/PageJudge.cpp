#include "judgement/PageJudge.h"

#include "platform/MainQueue.h"
#include "platform/Utf8Text.h"

#include <array>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <cstdio>

PageJudge::PageJudge(MainQueue& queue, std::function<bool()> live, std::function<bool()> rescueLive, std::function<void(const std::string&)> trace)
    : queue_(queue), live_(std::move(live)), rescueLive_(std::move(rescueLive)), trace_(std::move(trace))
{
}

void PageJudge::consider(const std::string& commitmentId, const std::string& pageKey, DualUse::Page page, const std::function<Request()>& request)
{
    const std::string key = keyOf(commitmentId, pageKey);
    if (verdicts_.count(key) || inFlight_.count(key)) return;
    if (asked_ >= kMaxAsks || !ask) return;
    ++asked_;
    inFlight_.insert(key);
    ask(request(), [weak = weak_from_this(), &queue = queue_, generation = generation_, key, page](const std::string& verdict, double confidence) {
        queue.post([weak, generation, key, page, verdict, confidence] {
            if (auto self = weak.lock()) self->answered(generation, key, page, verdict, confidence);
        });
    });
}

void PageJudge::answered(std::uint64_t generation, const std::string& key, DualUse::Page page, const std::string& verdict, double confidence)
{
    // An answer for an earlier session would be filed under this one's
    // count and could rescue a page nobody asked about now.
    if (generation != generation_) return;
    inFlight_.erase(key);
    const Verdict stored = mapReply(verdict, confidence);
    verdicts_[key] = stored;

    const char* action = "ask";
    bool liveMode = false;
    switch (stored.kind) {
    case Verdict::Kind::relevant:
        action = "let through";
        liveMode = rescueLive_() || live_();
        break;
    case Verdict::Kind::distracting:
        action = "catch";
        liveMode = live_();
        break;
    case Verdict::Kind::uncertain: break;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", confidence);
    if (trace_) {
        trace_(std::string(liveMode ? "live" : "shadow") + " " + std::string(DualUse::rawValue(page)) + " " + verdict + " " + number + " \u2192 " + action);
    }
    if (onVerdict) onVerdict();
}

std::optional<PageJudge::Effect> PageJudge::appliedEffect(const std::string& commitmentId, const std::string& pageKey) const
{
    const auto found = verdicts_.find(keyOf(commitmentId, pageKey));
    if (found == verdicts_.end()) return std::nullopt;
    switch (found->second.kind) {
    case Verdict::Kind::relevant: return rescueLive_() || live_() ? std::optional(Effect::rescue) : std::nullopt;
    case Verdict::Kind::distracting: return live_() ? std::optional(Effect::caught) : std::nullopt;
    case Verdict::Kind::uncertain: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<PageJudge::Verdict> PageJudge::verdict(const std::string& commitmentId, const std::string& pageKey) const
{
    const auto found = verdicts_.find(keyOf(commitmentId, pageKey));
    return found == verdicts_.end() ? std::nullopt : std::optional(found->second);
}

bool PageJudge::inFlight(const std::string& commitmentId, const std::string& pageKey) const
{
    return inFlight_.count(keyOf(commitmentId, pageKey)) > 0;
}

void PageJudge::reset()
{
    verdicts_.clear();
    inFlight_.clear();
    asked_ = 0;
    ++generation_;
}

PageJudge::Verdict PageJudge::mapReply(const std::string& verdict, double confidence)
{
    if (verdict == "relevant" && confidence >= kRelevantAt) return {Verdict::Kind::relevant, confidence};
    if (verdict == "distracting" && confidence >= kDistractingAt) return {Verdict::Kind::distracting, confidence};
    return Verdict::uncertain();
}

namespace {

constexpr std::array<std::string_view, 3> kTitleEndings{" - YouTube", " / X", " - Reddit"};

} // namespace

bool PageJudge::titleIsPlaceholder(std::string_view title, std::string_view site)
{
    std::string text = Utf8Text::trimmed(title);
    for (const auto ending : kTitleEndings) {
        if (text.ends_with(ending)) text.erase(text.size() - ending.size());
    }
    text = Utf8Text::lowercased(Utf8Text::trimmed(text));
    return text.empty() || text == Utf8Text::lowercased(site) || text == "x" || text == "reddit" || text.starts_with("http")
        || text.find(".com/") != std::string::npos || text == "(1) youtube" || text.ends_with("youtube");
}

bool PageJudge::titleSaysLittle(std::string_view title)
{
    std::string_view text = title;
    for (const std::string_view marker : {std::string_view(" - YouTube"), std::string_view(" / X"), std::string_view(" - Reddit"), std::string_view(": r/")}) {
        if (const auto at = text.find(marker); at != std::string_view::npos) text = text.substr(0, at);
    }
    int words = 0;
    std::size_t letters = 0;
    // Every character that is not a letter separates words.
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        if (c >= 0 && u_isalpha(c)) {
            ++letters;
            continue;
        }
        if (letters >= 2) ++words;
        letters = 0;
    }
    if (letters >= 2) ++words;
    return words < 4;
}
