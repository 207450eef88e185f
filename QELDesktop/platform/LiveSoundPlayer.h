#pragma once

#include "platform/SoundPlayer.h"

#include <optional>
#include <string>

// Plays the cues carried as resources (":/sounds/<name>.wav") through Qt's
// sound effects, one effect per play so plays overlap. The effect reads its
// resource through Qt's sample cache, which loads each file once per
// process. Without a sound server the effect stays silent and reports
// nothing. Main thread.
class LiveSoundPlayer final : public SoundPlayer {
public:
    Playing play(const std::string& name, const std::shared_ptr<const std::string>& bytes) override;

    // A cue file's bytes from the resources; none when it is not there.
    static std::optional<std::string> readCue(const std::string& name);
};
