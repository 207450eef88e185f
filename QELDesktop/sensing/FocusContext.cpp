#include "sensing/FocusContext.h"

#include "judgement/Distractor.h"
#include "platform/Log.h"
#include "platform/PercentEncoding.h"
#include "platform/UrlComponents.h"
#include "sensing/DevToolsTabs.h"

#include <memory>

using namespace std::string_view_literals;

const std::array<std::string_view, 3> FocusContext::editableRoles = {"AXTextArea", "AXTextField", "AXComboBox"};
const std::array<std::string_view, 3> FocusContext::pageTitleRoles = {"AXHeading", "AXLink", "AXImage"};
const std::array<std::string_view, 3> FocusContext::editMarkers = {"\u25cf", "\u2022", "*"};
const std::array<std::string_view, 4> FocusContext::editWords = {"edited", "modified", "unsaved", "draft"};
const std::array<std::string_view, 6> FocusContext::separators = {" \u2014 ", " \u2013 ", " - ", " | ", " \u2022 ", " \u00b7 "};

namespace {

std::string trimmedString(AccessibilityReader& reader, const AXElement& element, AXAttribute attribute)
{
    const auto value = reader.string(element, attribute);
    return value ? Utf8Text::trimmed(*value) : std::string();
}

std::optional<std::string> nonEmpty(std::string text)
{
    if (text.empty()) return std::nullopt;
    return text;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts{text};
    for (auto separator : FocusContext::separators) {
        std::vector<std::string> next;
        for (const auto& part : parts) {
            std::size_t from = 0;
            for (auto at = part.find(separator); at != std::string::npos; at = part.find(separator, from)) {
                next.push_back(part.substr(from, at - from));
                from = at + separator.size();
            }
            next.push_back(part.substr(from));
        }
        parts = std::move(next);
    }
    std::vector<std::string> out;
    for (const auto& part : parts) {
        if (auto t = Utf8Text::trimmed(part); !t.empty()) out.push_back(std::move(t));
    }
    return out;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view value)
{
    return std::find(table.begin(), table.end(), value) != table.end();
}

} // namespace

FocusContext::FocusContext(AccessibilityReader& reader, const BrowserCatalog& browsers, const Clock& clock, WindowText::Self self,
                           Hooks hooks)
    : reader_(reader), browsers_(browsers), clock_(clock), self_(std::move(self)), hooks_(std::move(hooks))
{
}

bool FocusContext::guarded(std::int32_t pid, const std::optional<std::string>& bundle) const
{
    if (pid <= 0 || pid == self_.pid) return false;
    if (!bundle) return true;
    // Subjects whose text is never read: refused whole, title included.
    const auto categories = hooks_.categoriesOf ? hooks_.categoriesOf(*bundle) : std::vector<std::string>();
    return !WindowText::refusal(*bundle, false, std::nullopt, categories);
}

std::optional<FocusContext::Reading> FocusContext::read(std::int32_t pid, const std::optional<std::string>& bundle)
{
    if (!guarded(pid, bundle)) return std::nullopt;
    const bool isBrowser = bundle && browsers_.isBrowser(*bundle);
    const auto appName = hooks_.appName ? hooks_.appName(pid) : std::nullopt;
    // The work may outlive this wait: it holds only what it owns and the
    // reader, which finishes its queue before it goes.
    auto result = std::make_shared<std::optional<Reading>>();
    AccessibilityReader& reader = reader_;
    const bool done = reader_.runAndWait([&reader, result, pid, isBrowser, appName] {
        *result = readOnQueue(reader, pid, isBrowser, appName);
    }, kWaitBound);
    if (!done) return std::nullopt;
    return *result;
}

std::optional<FocusContext::Reading> FocusContext::readOnQueue(AccessibilityReader& reader, std::int32_t pid, bool isBrowser,
                                                               const std::optional<std::string>& appName)
{
    // Asking the bus whether reads are allowed waits on it: here, off the
    // main thread, inside the caller's bounded wait.
    if (!reader.available()) return std::nullopt;
    const AXElement app = reader.application(pid);
    if (!app) return std::nullopt;
    const AXElement window = reader.focusedWindow(app);
    if (isBrowser && !readableBrowserWindow(reader, window)) return std::nullopt;

    std::optional<std::string> doc;
    // A browser's document is its tab, which the tab reader covers.
    if (!isBrowser && window) {
        if (auto url = nonEmpty(trimmedString(reader, window, AXAttribute::document))) doc = fileName(*url);
        if (!doc) {
            if (auto title = nonEmpty(trimmedString(reader, window, AXAttribute::title))) doc = cleanDocTitle(*title, appName);
        }
    }

    if (const AXElement focused = reader.focusedElement(app)) {
        const std::string role = trimmedString(reader, focused, AXAttribute::role);
        // A secret field is never asked for its value, not even to count it.
        if (contains(editableRoles, role) && !WindowText::isSecure(role, reader.string(focused, AXAttribute::subrole))) {
            if (const auto value = reader.string(focused, AXAttribute::value)) {
                const std::string key = std::to_string(pid) + '|' + role + '|' +
                                        trimmedString(reader, focused, AXAttribute::identifier) + '|' +
                                        trimmedString(reader, focused, AXAttribute::title) + '|' +
                                        trimmedString(reader, focused, AXAttribute::placeholder);
                return Reading{doc, static_cast<std::int64_t>(Utf8Text::length(*value)), key};
            }
        }
    }
    if (doc) return Reading{doc, std::nullopt, std::nullopt};
    return std::nullopt;
}

bool FocusContext::readableBrowserWindow(AccessibilityReader& reader, const AXElement& window)
{
    // A private window, or one whose privacy the title cannot tell, is
    // never read.
    if (!window) return false;
    const auto title = reader.string(window, AXAttribute::title);
    return title && DevToolsTabs::pageTitleOf(*title).has_value();
}

std::optional<std::string> FocusContext::gatherPage(AccessibilityReader& reader, std::int32_t pid, bool isBrowser, bool& windowFound)
{
    windowFound = false;
    if (!reader.available()) return std::nullopt;
    const AXElement app = reader.application(pid);
    const AXElement window = app ? reader.focusedWindow(app) : nullptr;
    if (!window || (isBrowser && !readableBrowserWindow(reader, window))) return std::nullopt;
    windowFound = true;
    const PageTree<AXElement> tree{
        {
            [&reader](const AXElement& e) { return reader.string(e, AXAttribute::role); },
            [&reader](const AXElement& e) { return reader.string(e, AXAttribute::subrole); },
            [&reader](const AXElement& e) { return reader.string(e, AXAttribute::value); },
            [&reader](const AXElement& e) { return reader.children(e); },
        },
        [&reader](const AXElement& e) { return reader.string(e, AXAttribute::title); },
        [&reader](const AXElement& e) { return reader.string(e, AXAttribute::description); },
    };
    std::size_t budget = kSearchBudget;
    const auto webArea = findWebArea(window, tree, 0, budget);
    if (!webArea) return std::nullopt;
    std::string text;
    budget = kSearchBudget;
    collectText(*webArea, tree, text, 0, budget);
    return text;
}

std::optional<std::string> FocusContext::pageExcerpt(std::int32_t pid, const std::optional<std::string>& bundle)
{
    if (!guarded(pid, bundle)) return std::nullopt;
    bool windowFound = false;
    const auto text = gatherPage(reader_, pid, bundle && browsers_.isBrowser(*bundle), windowFound);
    if (!text) return std::nullopt;
    return nonEmpty(Utf8Text::trimmed(Utf8Text::prefix(*text, kExcerptCap)));
}

bool FocusContext::pageMentions(std::int32_t pid, const std::optional<std::string>& bundle, const std::vector<std::string>& terms,
                                const std::string& pageKey)
{
    if (!guarded(pid, bundle) || terms.empty()) return false;
    std::optional<std::string> key;
    if (!pageKey.empty()) {
        key = pageKey;
        for (const auto& term : terms) *key += "\x01" + term;
        if (const auto cached = pageVerdicts_.find(*key);
            cached != pageVerdicts_.end() && clock_.uptime() - cached->second.at < kVerdictLifetime) {
            return cached->second.hit;
        }
    }

    struct Gathered {
        bool windowFound = false;
        std::optional<std::string> text;
    };
    auto gathered = std::make_shared<Gathered>();
    AccessibilityReader& reader = reader_;
    const bool isBrowser = bundle && browsers_.isBrowser(*bundle);
    const bool done = reader_.runAndWait([&reader, gathered, pid, isBrowser] {
        gathered->text = gatherPage(reader, pid, isBrowser, gathered->windowFound);
    }, kWaitBound);
    // No window (or no answer in time): nothing is cached, so the next call
    // tries again.
    if (!done || !gathered->windowFound) return false;

    bool hit = false;
    std::size_t characters = 0;
    if (gathered->text) {
        characters = Utf8Text::length(*gathered->text);
        hit = characters > 0 && Distractor::pageMatches(terms, *gathered->text);
    }
    if (key) pageVerdicts_[*key] = {clock_.uptime(), hit};
    if (gathered->text) {
        Log::line("zelkor", "page read: " + std::to_string(characters) + " chars, terms " + std::to_string(terms.size()) +
                                ", match " + (hit ? "yes" : "no"));
    }
    return hit;
}

void FocusContext::append(std::string_view piece, std::string& text)
{
    const std::string trimmed = Utf8Text::trimmed(piece);
    if (trimmed.empty()) return;
    const std::size_t length = Utf8Text::length(text);
    if (length >= kGatherCap) return;
    if (!text.empty()) text += ' ';
    text += Utf8Text::prefix(trimmed, kGatherCap - length);
}

std::optional<std::string> FocusContext::fileName(std::string_view url)
{
    const std::string trimmed = Utf8Text::trimmed(url);
    if (trimmed.empty()) return std::nullopt;
    std::string path = trimmed;
    if (const auto parts = UrlComponents::parse(trimmed)) path = parts->path;
    const auto slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const auto decoded = PercentEncoding::decode(last)) last = Utf8Text::sanitized(*decoded);
    return nonEmpty(Utf8Text::trimmed(last));
}

std::optional<std::string> FocusContext::cleanDocTitle(std::string_view title, const std::optional<std::string>& appName)
{
    std::string t = Utf8Text::trimmed(title);
    if (t.empty()) return std::nullopt;
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto marker : editMarkers) {
            if (t.starts_with(marker)) {
                t = Utf8Text::trimmedBlanks(t.substr(marker.size()));
                dropped = true;
                break;
            }
        }
    }
    auto parts = split(t);
    const std::string name = appName ? Utf8Text::lowercased(Utf8Text::trimmed(*appName)) : std::string();
    while (parts.size() >= 2) {
        const std::string last = Utf8Text::lowercased(parts.back());
        const bool isName = !name.empty() && (last == name || last.starts_with(name + " ") || last.ends_with(" " + name));
        if (!isName && !contains(editWords, last)) break;
        parts.pop_back();
    }
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += " - ";
        joined += part;
    }
    joined = Utf8Text::trimmed(joined);
    return joined.empty() ? t : joined;
}
