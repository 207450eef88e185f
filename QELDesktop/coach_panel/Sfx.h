#pragma once

#include "platform/MainQueue.h"
#include "platform/SoundPlayer.h"
#include "platform/TimerHandle.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's sound cues: one switch, milestone stings that never talk
// over each other, each cue file read once per process, and each player
// held only while it sounds. Main thread only; the delegate owns the one
// instance and hands `play` to every hook that sounds. Every failure is
// silent. Destruction cancels the pending releases and drops the players.
class Sfx {
public:
    enum class Cue {
        coin,
        recovered,
        tap,
        chip,
        momentum,
        evaporate,
        grow,
        micOpen,
        recordStop,
        press,
        welcome,
        key1,
        key2,
        key3,
        key4,
        key5,
        key6,
        keySpace,
        stingFirstRun,
        stingComplete,
        stingDay7,
    };
    static constexpr std::size_t kCueCount = 21;
    static constexpr Seconds kStingGuard{2.5};

    // The cue's resource name; its file is that name with ".wav".
    static std::string_view name(Cue cue);
    static std::optional<Cue> cueNamed(std::string_view name);
    static const std::array<Cue, kCueCount>& allCues();
    static bool isSting(Cue cue);
    // How long a started player is held.
    static Seconds keepTime(Cue cue);

    // Reads a cue file by resource name; none when it is missing or
    // unreadable (the next play of that cue asks again).
    using ReadCue = std::function<std::optional<std::string>(const std::string& name)>;

    Sfx(MainQueue& queue, SoundPlayer& player, ReadCue read);
    Sfx(const Sfx&) = delete;
    Sfx& operator=(const Sfx&) = delete;

    // Follows the sound setting; switching off does not stop what already plays.
    bool enabled = true;

    void play(Cue cue);
    // The hooks' raw names; an unknown name plays nothing.
    void play(std::string_view name);
    void playGrowOnce();
    void playWelcomeOnce();

    // Players sounding now (for the holder's rules).
    std::size_t holding() const { return holder_.size(); }

private:
    struct Held {
        SoundPlayer::Playing player;
        TimerHandle release;
    };
    std::shared_ptr<const std::string> clip(Cue cue);

    MainQueue& queue_;
    SoundPlayer& player_;
    ReadCue read_;
    std::vector<std::unique_ptr<Held>> holder_;
    std::map<Cue, std::shared_ptr<const std::string>> clips_;
    bool stingPlaying_ = false;
    TimerHandle stingGuard_;
    bool grewThisLaunch_ = false;
    bool welcomedThisLaunch_ = false;
};
