#pragma once

#include "platform/SoundPlayer.h"

#include <string>
#include <vector>

// Records every play and hands out a handle the test can watch: a started
// sound is alive while the player's holder keeps its handle.
class FakeSoundPlayer final : public SoundPlayer {
public:
    struct Started {
        std::string name;
        std::weak_ptr<void> handle;
        bool alive() const { return !handle.expired(); }
    };

    Playing play(const std::string& name, const std::shared_ptr<const std::string>& bytes) override
    {
        if (refuse || !bytes) return nullptr;
        auto handle = std::make_shared<int>(0);
        started.push_back({name, handle});
        return handle;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& s : started) out.push_back(s.name);
        return out;
    }

    bool refuse = false;
    std::vector<Started> started;
};
