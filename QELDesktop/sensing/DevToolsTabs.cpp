#include "sensing/DevToolsTabs.h"

#include "platform/Utf8Text.h"

#include <array>
#include <cctype>
#include <nlohmann/json.hpp>

namespace DevToolsTabs {

namespace {

constexpr std::string_view kSeparator = " - ";

// Words browsers put beside their name in a private or guest window.
constexpr std::array<std::string_view, 5> kPrivateMarks = {"incognito", "inprivate", "private", "guest", "tor"};

std::optional<nlohmann::json> parse(std::string_view text)
{
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

std::string stringField(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::optional<std::string> pageTitleOf(std::string_view windowTitle)
{
    const auto cut = windowTitle.rfind(kSeparator);
    if (cut == std::string_view::npos) return std::nullopt;
    const std::string browserPart = Utf8Text::lowercased(windowTitle.substr(cut + kSeparator.size()));
    if (browserPart.empty()) return std::nullopt;
    std::string word;
    for (std::size_t i = 0; i <= browserPart.size(); ++i) {
        const unsigned char c = i < browserPart.size() ? static_cast<unsigned char>(browserPart[i]) : ' ';
        if (std::isalnum(c) || c >= 0x80) {
            word += static_cast<char>(c);
            continue;
        }
        for (auto mark : kPrivateMarks) {
            if (word == mark) return std::nullopt;
        }
        word.clear();
    }
    return std::string(windowTitle.substr(0, cut));
}

bool isUserBrowser(std::string_view versionReply)
{
    const auto json = parse(versionReply);
    if (!json || !json->is_object()) return false;
    const std::string browser = stringField(*json, "Browser");
    if (browser.empty() || browser.find('/') == std::string::npos) return false;
    return Utf8Text::lowercased(browser).find("headless") == std::string::npos;
}

std::vector<Page> pages(std::string_view listReply)
{
    std::vector<Page> out;
    const auto json = parse(listReply);
    if (!json || !json->is_array()) return out;
    for (const auto& item : *json) {
        if (!item.is_object() || stringField(item, "type") != "page") continue;
        Page page{stringField(item, "id"), stringField(item, "url"), stringField(item, "title")};
        if (page.id.empty()) continue;
        out.push_back(std::move(page));
    }
    return out;
}

std::optional<Page> activePage(const std::vector<Page>& pages, std::string_view pageTitle)
{
    std::optional<Page> found;
    for (const auto& page : pages) {
        if (page.title != pageTitle) continue;
        if (found) return std::nullopt; // ambiguous: two tabs with this title
        found = page;
    }
    return found;
}

} // namespace DevToolsTabs
