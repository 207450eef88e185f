#include "judgement/Distractor.h"

#include <array>

// The built-in tables. Every host table is built so that a host matches at
// most one label.
namespace Distractor {

namespace {

// bundleLabel compares these exactly. baseClassify consults this table after the allow list and
// before the restrict list, so there only an allow entry lets one of these apps through. The label
// here becomes the catch's label.
constexpr auto kBundles = std::to_array<Row>({
    {"com.apple.Music", "Music"},
    {"com.spotify.client", "Spotify"},
    {"com.apple.TV", "TV"},
    {"com.netflix.Netflix", "Netflix"},
    {"com.hnc.Discord", "Discord"},
    {"com.valvesoftware.steam", "Steam"},
    {"com.riotgames.LeagueofLegends", "a game"},
    {"com.tinyspeck.slackmacgap", "Slack"},
});

// hostCatch matches these through hostMatches after the dual-use checks, always as a rule catch.
// Several keys may share one label, so a service on two domains reads the same to the user.
constexpr auto kHosts = std::to_array<Row>({
    // video and streaming
    {"youtube.com", "YouTube"},
    {"youtu.be", "YouTube"},
    {"netflix.com", "Netflix"},
    {"twitch.tv", "Twitch"},
    {"hulu.com", "Hulu"},
    {"disneyplus.com", "Disney+"},
    {"primevideo.com", "Prime Video"},
    {"max.com", "Max"},
    {"hbomax.com", "Max"},
    {"vimeo.com", "Vimeo"},
    {"dailymotion.com", "Dailymotion"},
    {"crunchyroll.com", "Crunchyroll"},
    {"peacocktv.com", "Peacock"},
    {"paramountplus.com", "Paramount+"},
    {"tv.apple.com", "Apple TV+"},
    {"kick.com", "Kick"},
    {"pluto.tv", "Pluto TV"},
    // social and short video
    {"twitter.com", "X"},
    {"x.com", "X"},
    {"reddit.com", "Reddit"},
    {"facebook.com", "Facebook"},
    {"instagram.com", "Instagram"},
    {"tiktok.com", "TikTok"},
    {"threads.net", "Threads"},
    // sports news and live scores
    {"espn.com", "ESPN"},
    {"livescore.com", "LiveScore"},
});

// hostCatch turns these into floor catches, which judge passes on without the dual-use grading.
// They are checked only after the distraction table finds nothing.
constexpr auto kUniversalRisk = std::to_array<Row>({
    // betting, sportsbooks, casinos, crypto and sweepstakes casinos, poker
    {"pokerstars.com", "PokerStars"},
    {"pokerstars.net", "PokerStars"},
    {"pokerstars.eu", "PokerStars"},
    {"bet365.com", "bet365"},
    {"draftkings.com", "DraftKings"},
    {"fanduel.com", "FanDuel"},
    {"betmgm.com", "BetMGM"},
    {"williamhill.com", "William Hill"},
    {"betway.com", "Betway"},
    {"paddypower.com", "Paddy Power"},
    {"betfair.com", "Betfair"},
    {"888casino.com", "888casino"},
    {"stake.com", "Stake"},
    {"roobet.com", "Roobet"},
    {"bovada.lv", "Bovada"},
    {"pointsbet.com", "PointsBet"},
    {"unibet.com", "Unibet"},
    {"ladbrokes.com", "Ladbrokes"},
    {"coral.co.uk", "Coral"},
    {"skybet.com", "Sky Bet"},
    {"betfred.com", "Betfred"},
    {"betrivers.com", "BetRivers"},
    {"chumbacasino.com", "Chumba Casino"},
    {"luckylandslots.com", "LuckyLand Slots"},
    {"pulsz.com", "Pulsz"},
    {"wowvegas.com", "WOW Vegas"},
    {"mcluck.com", "McLuck"},
    {"bc.game", "BC.Game"},
    {"rollbit.com", "Rollbit"},
    {"duelbits.com", "Duelbits"},
    {"partypoker.com", "partypoker"},
    {"ggpoker.com", "GGPoker"},
    // adult
    {"pornhub.com", "Pornhub"},
    {"xvideos.com", "XVideos"},
    {"xnxx.com", "XNXX"},
    {"xhamster.com", "xHamster"},
    {"onlyfans.com", "OnlyFans"},
    {"chaturbate.com", "Chaturbate"},
    {"redtube.com", "RedTube"},
    {"youporn.com", "YouPorn"},
});

// Brands that are caught on any domain ending. Brands that are ordinary
// words or too short to stand for the service alone (coral, stake, bc,
// pulsz, mcluck) have no row.
constexpr auto kRiskNames = std::to_array<Row>({
    {"pokerstars", "PokerStars"},
    {"bet365", "bet365"},
    {"draftkings", "DraftKings"},
    {"fanduel", "FanDuel"},
    {"betmgm", "BetMGM"},
    {"williamhill", "William Hill"},
    {"betway", "Betway"},
    {"paddypower", "Paddy Power"},
    {"betfair", "Betfair"},
    {"888casino", "888casino"},
    {"roobet", "Roobet"},
    {"bovada", "Bovada"},
    {"pointsbet", "PointsBet"},
    {"unibet", "Unibet"},
    {"ladbrokes", "Ladbrokes"},
    {"skybet", "Sky Bet"},
    {"betfred", "Betfred"},
    {"betrivers", "BetRivers"},
    {"chumbacasino", "Chumba Casino"},
    {"luckylandslots", "LuckyLand Slots"},
    {"wowvegas", "WOW Vegas"},
    {"rollbit", "Rollbit"},
    {"duelbits", "Duelbits"},
    {"partypoker", "partypoker"},
    {"ggpoker", "GGPoker"},
    {"pornhub", "Pornhub"},
    {"xvideos", "XVideos"},
    {"xnxx", "XNXX"},
    {"xhamster", "xHamster"},
    {"onlyfans", "OnlyFans"},
    {"chaturbate", "Chaturbate"},
    {"redtube", "RedTube"},
    {"youporn", "YouPorn"},
});

// containsWord matches these as whole words against lower-cased titles, so every entry must be
// lower case. Order matters: baseClassify and titleScope take the first hit, and baseClassify
// capitalises its first letter as the label. Entries may hold spaces, "+" or ".", since word edges
// are checked only at the two ends.
constexpr auto kTitleKeywords = std::to_array<std::string_view>({
    // video and streaming
    "youtube", "netflix", "twitch", "hulu", "disney+", "disney plus", "prime video", "hbo max", "vimeo",
    "dailymotion", "crunchyroll", "peacock", "paramount+", "pluto tv",
    // social
    "twitter", "x.com", "reddit", "facebook", "instagram", "tiktok", "snapchat",
    // sports
    "espn", "livescore",
    // betting and poker
    "bet365.com", "casino", "sportsbook", "roulette", "blackjack", "baccarat", "draftkings", "fanduel", "betmgm",
    "pokerstars", "betway",
    // adult
    "pornhub", "onlyfans",
});

// A bundle found here makes judge return the empty judgement. The comparison is exact, so the
// mixed case of some identifiers must be kept.
constexpr auto kSystemSurfaces = std::to_array<std::string_view>({
    "com.apple.finder",
    "com.apple.systempreferences",
    "com.apple.systemuiserver",
    "com.apple.dock",
    "com.apple.controlcenter",
    "com.apple.notificationcenterui",
    "com.apple.loginwindow",
    "com.apple.WindowManager",
    "com.apple.Spotlight",
});

// These are ids as AppIdentity reports them. Several desktops appear both by a short name and by a
// reverse-domain id.
constexpr auto kLinuxSystemSurfaces = std::to_array<std::string_view>({
    // shells and panels
    "gnome-shell", "org.gnome.Shell", "plasmashell", "org.kde.plasmashell", "xfce4-panel", "xfdesktop", "cinnamon",
    "mate-panel",
    // file managers
    "org.gnome.Nautilus", "nautilus", "org.kde.dolphin", "thunar", "org.xfce.Thunar", "nemo", "caja",
    // settings
    "org.gnome.Settings", "gnome-control-center", "systemsettings", "org.kde.systemsettings", "xfce-settings-manager",
    "cinnamon-settings", "mate-control-center",
    // screen lockers
    "gnome-screensaver", "xscreensaver", "light-locker", "xfce4-screensaver", "cinnamon-screensaver", "mate-screensaver",
    "kscreenlocker_greet", "i3lock", "xsecurelock",
    // notification daemons
    "dunst", "mako", "notification-daemon", "xfce4-notifyd", "mate-notification-daemon", "notify-osd",
});

// The empty suffix stays first, as the header promises. matchesSomeForm skips it and tries each
// other suffix once added and once removed, so "used" meets "use" through "d" and "boxes" meets
// "box" through "es". Order does not change the result, since any hit ends the search.
constexpr auto kTermSuffixes = std::to_array<std::string_view>({"", "s", "es", "d", "ed", "ing"});

// These are compared exactly against lower-case tokens, so entries must stay lower case. listMatch
// ignores these words in entries, weakTerm treats a single one as too weak a term, and pageMatches
// skips any term containing one.
constexpr auto kStopWords = std::to_array<std::string_view>({
    "time", "random", "other", "stuff", "misc", "apps", "app", "work",
    "browsing", "general", "online", "internet", "the", "and", "for", "streaming",
});

// Each count must change with its table, and a mismatch stops the build.
static_assert(kBundles.size() == 8);
static_assert(kHosts.size() == 26);
static_assert(kUniversalRisk.size() == 40);
static_assert(kRiskNames.size() == 33);
static_assert(kTitleKeywords.size() == 36);
static_assert(kSystemSurfaces.size() == 9);
static_assert(kTermSuffixes.size() == 6);
static_assert(kStopWords.size() == 16);

} // namespace

// These are spans over namespace-scope constexpr arrays, so the views stay valid for the whole
// run.
std::span<const Row> bundles() { return kBundles; }
std::span<const Row> hosts() { return kHosts; }
std::span<const Row> universalRisk() { return kUniversalRisk; }
std::span<const Row> riskNames() { return kRiskNames; }
std::span<const std::string_view> titleKeywords() { return kTitleKeywords; }
std::span<const std::string_view> systemSurfaces() { return kSystemSurfaces; }
std::span<const std::string_view> linuxSystemSurfaces() { return kLinuxSystemSurfaces; }
std::span<const std::string_view> termSuffixes() { return kTermSuffixes; }
std::span<const std::string_view> stopWords() { return kStopWords; }

} // namespace Distractor
