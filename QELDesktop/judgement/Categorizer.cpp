/*
 * Maps a bundle identifier to a coarse category word by scanning a fixed table of forty
 * applications for an exact match. The table is a compile-time constant, so the lookup shares no
 * state.
 */
#include "judgement/Categorizer.h"

#include <array>

namespace Categorizer {

namespace {

struct Entry {
    std::string_view bundle;
    std::string_view category;
};

// Each bundle appears once, so the scan's first-match order never chooses between rows.
constexpr auto kMap = std::to_array<Entry>({
    {"com.apple.dt.Xcode", "build"},
    {"com.microsoft.VSCode", "build"},
    {"com.microsoft.VSCodeInsiders", "build"},
    {"com.todesktop.230313mzl4w4u92", "build"},
    {"com.google.antigravity-ide", "build"},
    {"com.sublimetext.4", "build"},
    {"com.jetbrains.intellij", "build"},
    {"dev.zed.Zed", "build"},
    {"com.googlecode.iterm2", "build"},
    {"com.apple.Terminal", "build"},
    {"com.github.GitHubClient", "build"},
    {"com.postmanlabs.mac", "build"},
    {"com.figma.Desktop", "create"},
    {"com.bohemiancoding.sketch3", "create"},
    {"com.adobe.Photoshop", "create"},
    {"com.adobe.illustrator", "create"},
    {"com.adobe.PremierePro", "create"},
    {"com.adobe.AfterEffects", "create"},
    {"com.apple.FinalCut", "create"},
    {"com.blackmagic-design.DaVinciResolve", "create"},
    {"notion.id", "create"},
    {"md.obsidian", "create"},
    {"com.apple.iWork.Pages", "create"},
    {"com.tinyspeck.slackmacgap", "admin"},
    {"com.apple.mail", "admin"},
    {"com.google.Gmail", "admin"},
    {"com.readdle.smartemail-Mac", "admin"},
    {"com.apple.iCal", "admin"},
    {"com.flexibits.fantastical2.mac", "admin"},
    {"com.apple.reminders", "admin"},
    {"com.linear", "admin"},
    {"com.hnc.Discord", "admin"},
    {"us.zoom.xos", "client"},
    {"com.apple.FaceTime", "client"},
    {"com.microsoft.teams2", "client"},
    {"com.apple.iBooksX", "learning"},
    {"com.amazon.Kindle", "learning"},
    {"com.apple.Preview", "learning"},
    {"com.apple.Music", "recovery"},
    {"com.spotify.client", "recovery"},
});
// Pins the row count: adding or removing a row stops compilation until this number is changed.
static_assert(kMap.size() == 40);

} // namespace

// A case variant such as "com.apple.xcode" gets nothing, and so does an absent identifier.
std::optional<std::string> hint(const std::optional<std::string>& bundleId)
{
    if (!bundleId) return std::nullopt;
    for (const auto& entry : kMap)
        if (entry.bundle == *bundleId) return std::string(entry.category);
    return std::nullopt;
}

} // namespace Categorizer
