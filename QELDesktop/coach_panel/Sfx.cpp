/*
 * Plays cues named in a table indexed by the Cue enum, so the table's order must match the enum
 * and kCueCount. clip() caches each cue's bytes after the first successful read. play() checks the
 * switch, the clip and the sting guard, then starts a player and keeps it in holder_ until a
 * release timer set to the cue's keep time removes it. A sting sets a flag that a separate 2.5 s
 * timer clears, and any other sting started in that window is dropped.
 */
#include "coach_panel/Sfx.h"

#include <algorithm>

namespace {

constexpr std::array<std::string_view, Sfx::kCueCount> kSfxNames = {
    "coin",  "recovered", "tap",   "chip",  "momentum", "evaporate", "grow",           "mic-open",       "record-stop", "press", "welcome",
    "key-1", "key-2",     "key-3", "key-4", "key-5",    "key-6",     "key-space", "sting-firstrun", "sting-complete", "sting-day7",
};

} // namespace

std::string_view Sfx::name(Cue cue) { return kSfxNames[static_cast<std::size_t>(cue)]; }

std::optional<Sfx::Cue> Sfx::cueNamed(std::string_view name)
{
    const auto it = std::find(kSfxNames.begin(), kSfxNames.end(), name);
    if (it == kSfxNames.end()) return std::nullopt;
    // The position in the table is the enum value.
    return static_cast<Cue>(it - kSfxNames.begin());
}

const std::array<Sfx::Cue, Sfx::kCueCount>& Sfx::allCues()
{
    // Built once, on the first call, listing every cue in enum order.
    static const auto all = [] {
        std::array<Cue, kCueCount> cues{};
        for (std::size_t i = 0; i < kCueCount; ++i) cues[i] = static_cast<Cue>(i);
        return cues;
    }();
    return all;
}

bool Sfx::isSting(Cue cue) { return cue == Cue::stingFirstRun || cue == Cue::stingComplete || cue == Cue::stingDay7; }

Seconds Sfx::keepTime(Cue cue)
{
    if (cue == Cue::welcome) return Seconds(5.0);
    if (isSting(cue)) return Seconds(4.0);
    // This range test relies on key1 through keySpace being contiguous in the enum.
    if (cue >= Cue::key1 && cue <= Cue::keySpace) return Seconds(0.5);
    return Seconds(3.0);
}

Sfx::Sfx(MainQueue& queue, SoundPlayer& player, ReadCue read) : queue_(queue), player_(player), read_(std::move(read)) {}

std::shared_ptr<const std::string> Sfx::clip(Cue cue)
{
    if (const auto found = clips_.find(cue); found != clips_.end()) return found->second;
    auto bytes = read_ ? read_(std::string(name(cue))) : std::nullopt;
    if (!bytes) return nullptr; // nothing kept: the next play reads again
    auto stored = std::make_shared<const std::string>(std::move(*bytes));
    clips_.emplace(cue, stored);
    return stored;
}

void Sfx::play(Cue cue)
{
    if (!enabled) return;
    const auto bytes = clip(cue);
    if (!bytes) return;
    if (isSting(cue) && stingPlaying_) return; // skipped, not queued; checked before a player starts sounding
    auto player = player_.play(std::string(name(cue)), bytes);
    if (!player) return;
    if (isSting(cue)) {
        stingPlaying_ = true;
        // A member timer: it dies with this object, so it may capture `this`.
        stingGuard_ = queue_.after(kStingGuard, [this] { stingPlaying_ = false; });
    }
    auto held = std::make_unique<Held>();
    // The raw pointer identifies this entry to its release timer, because vector positions shift
    // as other entries are erased.
    Held* const entry = held.get();
    held->player = std::move(player);
    // Example: a tap is held 3 s, a key click 0.5 s, a sting 4 s and the welcome 5 s.
    held->release = queue_.after(keepTime(cue), [this, entry] {
        std::erase_if(holder_, [entry](const std::unique_ptr<Held>& h) { return h.get() == entry; });
    });
    holder_.push_back(std::move(held));
}

void Sfx::play(std::string_view name)
{
    if (const auto cue = cueNamed(name)) play(*cue);
}

void Sfx::playGrowOnce()
{
    // The flag is set even when the sound itself is skipped by the switch or a missing clip, so
    // the cue gets one attempt per launch.
    if (grewThisLaunch_) return;
    grewThisLaunch_ = true;
    play(Cue::grow);
}

void Sfx::playWelcomeOnce()
{
    if (welcomedThisLaunch_) return;
    welcomedThisLaunch_ = true;
    play(Cue::welcome);
}
