#include "judgement/WindowText.h"

#include "judgement/CommunicationsApps.h"
#include "judgement/Distractor.h"
#include "platform/AppFolders.h"
#include "platform/AsciiText.h"
#include "platform/Log.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <chrono>
#include <string>

using namespace std::string_view_literals;

namespace {

constexpr auto kPasswordManagers = std::to_array<std::string_view>({
    "com.1password.1password",
    "com.agilebits.onepassword",
    "com.agilebits.onepassword7",
    "com.agilebits.onepassword-osx",
    "com.bitwarden.desktop",
    "com.8bit.bitwarden",
    "com.apple.keychainaccess",
    "com.apple.Passwords",
    "com.lastpass.LastPass",
    "com.lastpass.lastpassmacdesktop",
    "com.dashlane.dashlanephonefinal",
    "com.dashlane.Dashlane",
    "in.sinew.Enpass-Desktop",
    "in.sinew.Enpass",
    "org.keepassxc.keepassxc",
    "com.keepassxc.keepassxc",
    "me.proton.pass.electron",
    "ch.protonmail.pass",
    "com.nordpass.macos.NordPass",
    "com.keepersecurity.passwordmanager",
    "com.roboform.RoboForm",
    "com.strongbox.mac",
    // The same role on Linux.
    "org.gnome.seahorse.Application",
    "org.kde.kwalletmanager5",
    "org.gnome.World.Secrets",
    "keepass2",
});

// Where each service serves its web mail or web chat.
constexpr auto kCommunicationsHosts = std::to_array<std::string_view>({
    "mail.google.com",      // Gmail
    "outlook.live.com",     // Outlook on the web
    "outlook.office.com",
    "outlook.office365.com",
    "mail.yahoo.com",
    "mail.proton.me",
    "mail.aol.com",
    "app.fastmail.com",
    "mail.zoho.com",
    "hey.com",
    "app.hey.com",
    "web.whatsapp.com",
    "messenger.com",
    "web.telegram.org",
    "discord.com",
    "app.slack.com",
    "teams.microsoft.com",
    "teams.live.com",
    "messages.google.com",
    "chat.google.com",
    "web.skype.com",
    "signal.org",
    "linkedin.com",
    "instagram.com",
});
static_assert(kCommunicationsHosts.size() == 24);

// Terminal emulators whose desktop entry may not say so.
constexpr auto kTerminalEmulators = std::to_array<std::string_view>({
    "org.gnome.Terminal", "org.gnome.Console", "org.kde.konsole", "org.xfce.terminal", "xfce4-terminal",
    "mate-terminal", "lxterminal", "qterminal", "xterm", "uxterm", "urxvt", "rxvt-unicode", "kitty",
    "alacritty", "org.wezfurlong.wezterm", "com.mitchellh.ghostty", "tilix", "com.gexperts.Tilix",
    "terminator", "guake", "tilda", "foot", "com.raggesilver.BlackBox", "com.apple.Terminal",
    "com.googlecode.iterm2",
});

// Shells, panels, file managers and settings programs of Linux desktops:
// never judged, never read.
constexpr auto kLinuxSystemSurfaces = std::to_array<std::string_view>({
    "gnome-shell", "plasmashell", "xfce4-panel", "cinnamon", "mate-panel", "org.gnome.Nautilus", "org.kde.dolphin",
    "thunar", "nemo", "caja", "org.gnome.Settings", "systemsettings",
});

bool equalsCaseless(std::string_view lowered, std::string_view entry) { return lowered == Utf8Text::lowercased(entry); }

// Lower case, white space runs as one blank, none at the ends.
std::string norm(std::string_view text) { return Utf8Text::collapsedWhitespace(Utf8Text::lowercased(text)); }
std::string normOptional(const std::optional<std::string>& text) { return text ? norm(std::string_view(*text)) : std::string(); }

bool allNumbers(std::string_view text)
{
    std::int32_t i = 0;
    const auto size = static_cast<std::int32_t>(text.size());
    while (i < size) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, size, c);
        const auto type = u_charType(c);
        if (c < 0 || (type != U_DECIMAL_DIGIT_NUMBER && type != U_LETTER_NUMBER && type != U_OTHER_NUMBER)) return false;
    }
    return true;
}

std::string trimmedOf(std::string text, std::span<const std::string_view> marks)
{
    const auto isMark = [&](std::string_view s, bool atEnd) -> std::size_t {
        for (auto mark : marks) {
            if (atEnd ? s.ends_with(mark) : s.starts_with(mark)) return mark.size();
        }
        return 0;
    };
    while (auto n = isMark(text, false)) text.erase(0, n);
    while (auto n = isMark(text, true)) text.erase(text.size() - n);
    return text;
}

bool isSystemSurface(std::string_view bundle)
{
    for (auto s : Distractor::systemSurfaces()) {
        if (bundle == s) return true;
    }
    const std::string lower = Utf8Text::lowercased(bundle);
    for (auto s : kLinuxSystemSurfaces) {
        if (equalsCaseless(lower, s)) return true;
    }
    return false;
}

} // namespace

const std::array<std::string_view, 6> WindowText::separators = {" - ", " \u2014 ", " \u2013 ", " | ", " \u00b7 ", " \u2022 "};
const std::array<std::string_view, 2> WindowText::safariFamily = {"com.apple.Safari", "com.apple.SafariTechnologyPreview"};
const std::array<std::string_view, 3> WindowText::textRoles = {"AXStaticText", "AXTextArea", "AXTextField"};

std::span<const std::string_view> WindowText::passwordManagers() { return kPasswordManagers; }
std::span<const std::string_view> WindowText::communicationsHosts() { return kCommunicationsHosts; }
std::span<const std::string_view> WindowText::terminalEmulators() { return kTerminalEmulators; }

const std::set<std::string, std::less<>>& WindowText::genericTitles()
{
    static const std::set<std::string, std::less<>> titles = {
        "new tab", "new tab page", "start page", "start", "home", "welcome", "blank", "about:blank",
        "untitled", "untitled document", "new document", "new window", "new chat", "new conversation",
        "loading", "loading\u2026", "loading...", "favorites", "favourites", "claude", "chatgpt", "gemini",
        "perplexity", "copilot", "grok", "deepseek", "mistral", "le chat",
    };
    return titles;
}

WindowText::WindowText(AccessibilityReader& reader, const Clock& clock, Self self,
                       std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf)
    : reader_(reader), clock_(clock), self_(std::move(self)), categoriesOf_(std::move(categoriesOf))
{
}

WindowText::Read WindowText::read(std::int32_t pid, const std::string& bundle)
{
    if (!reader_.available() || pid <= 0 || pid == self_.pid || bundle == self_.bundle) return {};
    const auto categories = categoriesOf_ ? categoriesOf_(bundle) : std::vector<std::string>();
    if (const auto refused = refusal(bundle, false, std::nullopt, categories)) return {};

    const MonoTime now = clock_.uptime();
    bool recent = false;
    if (const auto first = primed_.find(pid); first == primed_.end()) {
        primed_.emplace(pid, now);
        // A Chromium shell builds its tree only once somebody asks, over
        // the next seconds: a short first answer may just be early.
        recent = isChromiumShell(reader_.executable(pid));
    } else {
        recent = now - first->second < kSettleWindow;
    }

    const AXElement app = reader_.application(pid);
    const AXElement window = app ? reader_.focusedWindow(app) : nullptr;
    if (!window) return {std::nullopt, recent};

    const MonoTime start = clock_.uptime();
    const Node<AXElement> tree{
        [this](const AXElement& e) { return reader_.string(e, AXAttribute::role); },
        [this](const AXElement& e) { return reader_.string(e, AXAttribute::subrole); },
        [this](const AXElement& e) { return reader_.string(e, AXAttribute::value); },
        [this](const AXElement& e) { return reader_.children(e); },
    };
    auto pieces = collectNewest(window, tree, kMaxNodes, kMaxDepth,
                                start + std::chrono::duration_cast<MonoTime::duration>(kWalkBudget), kCap, clock_);
    std::reverse(pieces.begin(), pieces.end());
    const std::string text = newest(pieces, kCap);
    const auto characters = Utf8Text::length(text);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.uptime() - start).count();
    // Counts only: the text itself never reaches a log.
    Log::line("zelkor", "window text: " + std::to_string(pieces.size()) + " pieces, " + std::to_string(characters) + " chars, " +
                            std::to_string(ms) + " ms");
    return {text.empty() ? std::nullopt : std::optional<std::string>(text), recent && characters < kSettledLength};
}

std::string WindowText::newest(const std::vector<std::string>& pieces, std::size_t cap)
{
    std::string joined;
    for (const auto& piece : pieces) {
        if (!joined.empty()) joined += ' ';
        joined += piece;
    }
    std::string text = collapse(joined);
    const auto length = Utf8Text::length(text);
    if (length <= cap) return text;
    const std::size_t cut = Utf8Text::prefix(text, length - cap).size();
    std::string kept = text.substr(cut);
    // A word cut in half is dropped, unless it is all there is.
    const bool cutInWord = text[cut - 1] != ' ' && !kept.starts_with(' ');
    if (const auto space = kept.find(' '); cutInWord && space != std::string::npos) kept.erase(0, space + 1);
    return Utf8Text::trimmedBlanks(kept);
}

bool WindowText::isSecure(const std::optional<std::string>& role, const std::optional<std::string>& subrole)
{
    return role == "AXSecureTextField" || subrole == "AXSecureTextField" || role == "AXTerminal";
}

bool WindowText::isChromiumShell(const std::optional<std::filesystem::path>& executable)
{
    if (!executable) return false;
    const auto folder = executable->parent_path();
    std::error_code error;
    for (const char* runtime : {"resources/app.asar", "resources/electron.asar", "resources/default_app.asar", "libcef.so"}) {
        if (std::filesystem::exists(folder / runtime, error)) return true;
    }
    return false;
}

std::set<std::size_t> WindowText::fingerprint(std::string_view text)
{
    std::set<std::size_t> hashes;
    const std::string lower = Utf8Text::lowercased(text);
    for (auto word : Utf8Text::letterNumberRuns(lower)) {
        if (Utf8Text::length(word) >= 3) hashes.insert(std::hash<std::string_view>{}(word));
    }
    return hashes;
}

bool WindowText::materiallyDifferent(const std::set<std::size_t>& a, const std::set<std::size_t>& b)
{
    if (a.empty() && b.empty()) return false;
    std::size_t shared = 0;
    for (auto h : a) shared += b.count(h);
    const std::size_t all = a.size() + b.size() - shared;
    return static_cast<double>(shared) / static_cast<double>(all) < 0.5;
}

bool WindowText::isGeneric(std::string_view title)
{
    const std::string n = norm(title);
    if (genericTitles().count(n) > 0) return true;
    if (!n.starts_with("untitled")) return false;
    static constexpr auto kDashes = std::to_array<std::string_view>({" ", "-", "\u2013", "\u2014", "_"});
    const std::string rest = trimmedOf(n.substr(8), kDashes);
    return rest.empty() || allNumbers(rest);
}

bool WindowText::titleSaysNothing(const std::optional<std::string>& title, const std::optional<std::string>& appName)
{
    std::string t = normOptional(title);
    if (t.empty()) return true;
    const std::string a = normOptional(appName);
    if (a.empty()) return isGeneric(t);
    for (auto separator : separators) {
        const std::string ending = Utf8Text::lowercased(separator) + a;
        if (t.ends_with(ending)) {
            t = Utf8Text::trimmedBlanks(t.substr(0, t.size() - ending.size()));
            break;
        }
    }
    return t.empty() || t == a || isGeneric(t);
}

bool WindowText::tabTitleSaysNothing(const std::optional<std::string>& title, const std::optional<std::string>& host,
                                     const std::optional<std::string>& browserName)
{
    const std::string t = normOptional(title);
    if (t.empty() || isGeneric(t)) return true;
    if (const std::string b = normOptional(browserName); !b.empty() && b == t) return true;
    if (host && !host->empty()) {
        const std::string lower = Utf8Text::lowercased(*host);
        std::string_view first(lower);
        while (first.starts_with('.')) first.remove_prefix(1);
        first = first.substr(0, first.find('.'));
        if (!first.empty() && t == first) return true;
    }
    if (t.find(' ') != std::string::npos) return false;
    return t.find('/') != std::string::npos || t.find('.') != std::string::npos;
}

bool WindowText::isPasswordManager(std::string_view bundle)
{
    const std::string lower = Utf8Text::lowercased(bundle);
    for (auto entry : kPasswordManagers) {
        const std::string e = Utf8Text::lowercased(entry);
        if (lower == e || (lower.starts_with(e) && lower.size() > e.size() && lower[e.size()] == '.')) return true;
    }
    return false;
}

bool WindowText::isCommunicationsHost(std::string_view host)
{
    const std::string lowered = Utf8Text::lowercased(host);
    const std::string_view lower = AsciiText::withoutWww(lowered);
    for (auto entry : kCommunicationsHosts) {
        if (lower == entry) return true;
        if (lower.size() > entry.size() && lower.ends_with(entry) && lower[lower.size() - entry.size() - 1] == '.') return true;
    }
    return false;
}

bool WindowText::isTerminal(std::string_view bundle, const std::vector<std::string>& categories)
{
    if (std::find(categories.begin(), categories.end(), "TerminalEmulator") != categories.end()) return true;
    const std::string lower = Utf8Text::lowercased(bundle);
    for (auto entry : kTerminalEmulators) {
        if (equalsCaseless(lower, entry)) return true;
    }
    return false;
}

std::optional<WindowText::Refusal> WindowText::refusal(std::string_view bundle, bool isBrowser,
                                                       const std::optional<std::string>& host,
                                                       const std::vector<std::string>& categories)
{
    if (bundle == AppFolders::kAppId || isSystemSurface(bundle)) return Refusal::systemSurface;
    if (isPasswordManager(bundle)) return Refusal::passwordManager;
    if (ActivityTitlePolicy::isCommunications(bundle)) return Refusal::communications;
    if (isTerminal(bundle, categories)) return Refusal::terminal;
    if (!isBrowser) return std::nullopt;
    if (std::find(safariFamily.begin(), safariFamily.end(), bundle) != safariFamily.end()) return Refusal::safariFamily;
    if (!host || host->empty()) return Refusal::noPageHost;
    if (isCommunicationsHost(*host)) return Refusal::communications;
    return std::nullopt;
}

std::optional<std::string> WindowText::category(const std::vector<std::string>& categories)
{
    // The games' own sub-categories (ArcadeGame, BoardGame, …) count alone:
    // an entry may name one without the main category.
    const auto game = [](std::string_view c) { return c.ends_with("Game") || c == "RolePlaying"; };
    if (std::any_of(categories.begin(), categories.end(), game)) return "public.app-category.games";
    return std::nullopt;
}

std::function<std::optional<std::string>(const std::string& bundle)> WindowText::categoryLookup(
    std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf)
{
    return [categoriesOf = std::move(categoriesOf)](const std::string& bundle) -> std::optional<std::string> {
        if (!categoriesOf) return std::nullopt;
        return category(categoriesOf(bundle));
    };
}

bool WindowText::nameIsTheEvidence(const std::optional<std::string>& category)
{
    if (!category) return false;
    const std::string c = Utf8Text::lowercased(*category);
    if (!c.starts_with("public.app-category.")) return false;
    return c.ends_with("-games") || c == "public.app-category.games" || c == "public.app-category.entertainment";
}
