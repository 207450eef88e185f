#pragma once

#include <memory>
#include <string>

// Starts short sounds, each independent of the others, so two plays of one
// cue overlap. Main thread. A sound keeps playing while its handle lives;
// dropping the handle releases it (and may cut it short). Without a sound
// device the handle is still made and nothing is heard.
class SoundPlayer {
public:
    using Playing = std::shared_ptr<void>;

    virtual ~SoundPlayer() = default;

    // `bytes` is the cue's WAV file, read once by the caller; `name` is its
    // resource name ("tap", "mic-open"). None when the sound is refused.
    virtual Playing play(const std::string& name, const std::shared_ptr<const std::string>& bytes) = 0;
};
