/*
 * Decides whether a bundle identifier belongs to a messaging or mail application. It checks the
 * built-in list and then the aliases from AppAliases, using one case-insensitive rule that also
 * accepts dot-separated sub-identifiers.
 */
#include "judgement/CommunicationsApps.h"

#include "platform/AppAliases.h"
#include "platform/Utf8Text.h"

namespace ActivityTitlePolicy {

namespace {

// Matches an entry exactly or as a prefix ending at a dot. "com.microsoft.teams" matches
// "com.microsoft.teams.helper" but not "com.microsoft.teams2", since "2" is not a dot.
bool communicationsEntryMatches(std::string_view lowerBundle, std::string_view entry)
{
    const std::string lowerEntry = Utf8Text::lowercased(entry);
    if (lowerBundle == lowerEntry) return true;
    return lowerBundle.size() > lowerEntry.size() && lowerBundle.substr(0, lowerEntry.size()) == lowerEntry
        && lowerBundle[lowerEntry.size()] == '.';
}

} // namespace

// Entries keep their published capitals; both sides are lowercased at comparison.
const std::array<std::string_view, 19> communications = {
    "com.apple.mail",
    "com.apple.MobileSMS",
    "com.apple.iChat",
    "com.tinyspeck.slackmacgap",
    "com.hnc.Discord",
    "net.whatsapp.WhatsApp",
    "desktop.WhatsApp",
    "jp.naver.line.mac",
    "org.whispersystems.signal-desktop",
    "com.microsoft.teams",
    "com.microsoft.teams2",
    "ru.keepcoder.Telegram",
    "org.telegram.desktop",
    "com.readdle.SparkDesktop",
    "com.superhuman.electron",
    "com.missiveapp.missive",
    "com.airmail.airmail",
    "com.microsoft.Outlook",
    "com.zoom.xos",
};

bool isCommunications(std::string_view bundleId)
{
    // The bundle is lowercased once here; each entry is lowercased inside the matcher.
    const std::string lower = Utf8Text::lowercased(bundleId);
    for (auto entry : communications) {
        if (communicationsEntryMatches(lower, entry)) return true;
    }
    for (auto entry : AppAliases::communicationsIds()) {
        if (communicationsEntryMatches(lower, entry)) return true;
    }
    return false;
}

} // namespace ActivityTitlePolicy
