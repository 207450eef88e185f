#include "app/GestureCollision.h"

GestureCollision::GestureCollision(std::vector<std::string> optionClaimants, Lookup lookup)
    : optionClaimants_(std::move(optionClaimants))
    , lookup_(std::move(lookup))
{
}

const std::vector<std::string>& GestureCollision::installedClaimants(SummonGesture gesture)
{
    if (auto it = cache_.find(gesture); it != cache_.end()) return it->second;
    std::vector<std::string> names;
    const bool option = gesture == SummonGesture::option || gesture == SummonGesture::leftOption || gesture == SummonGesture::rightOption;
    if (option && lookup_) {
        for (const auto& id : optionClaimants_) {
            auto name = lookup_(id);
            if (!name) continue;
            for (auto at = name->find(".app"); at != std::string::npos; at = name->find(".app")) name->erase(at, 4);
            names.push_back(std::move(*name));
        }
    }
    return cache_.emplace(gesture, std::move(names)).first->second;
}
