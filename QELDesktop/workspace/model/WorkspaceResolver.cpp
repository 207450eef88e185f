/*
 * Matches loose words to installed apps and builds workspace members from typed entries, picked
 * apps, site addresses, and a commitment's expected apps and sites. Every app match folds names to
 * lower-case letters, marks and numbers. It then runs passes from exact to alias to prefix, lets
 * `best` settle each pass, and finally retries the word without its trailing qualifier. Each
 * member is made by `member`, which draws a fresh id from the caller's maker and stamps the
 * caller's time.
 */
#include "workspace/model/WorkspaceResolver.h"

#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"
#include "workspace/model/WorkspaceExclusions.h"
#include "workspace/model/WorkspaceURL.h"

#include <algorithm>
#include <unordered_map>

namespace WorkspaceResolver {

namespace {

// Words and names are stored folded, so they are compared against `fold` output. The table is
// built on first call and lives for the rest of the program.
const std::vector<AliasRow>& aliasRows()
{
    static const std::vector<AliasRow> rows{
        {"vscode", {"visualstudiocode", "code"}},
        {"vs", {"visualstudiocode"}},
        {"chrome", {"googlechrome"}},
        {"edge", {"microsoftedge"}},
        {"photoshop", {"adobephotoshop"}},
        {"illustrator", {"adobeillustrator"}},
        {"aftereffects", {"adobeaftereffects"}},
        {"premiere", {"adobepremierepro"}},
        {"acrobat", {"adobeacrobat", "adobeacrobatreader"}},
        {"teams", {"microsoftteams"}},
        {"word", {"microsoftword"}},
        {"excel", {"microsoftexcel"}},
        {"powerpoint", {"microsoftpowerpoint"}},
        {"outlook", {"microsoftoutlook"}},
    };
    return rows;
}

// Linear scan. A word not in the table gives null, which `rowNames` treats as naming nothing.
const AliasRow* aliasRow(std::string_view key)
{
    for (const auto& row : aliasRows())
        if (row.word == key) return &row;
    return nullptr;
}

bool rowNames(const AliasRow* row, std::string_view name)
{
    return row && std::find(row->names.begin(), row->names.end(), name) != row->names.end();
}

// A catalogue app beside its folded name. The pointer refers into the catalogue given to
// `foldedCatalog`, which must outlive this vector.
struct Folded {
    const CatalogApp* app;
    std::string name;
};

std::vector<Folded> foldedCatalog(const Catalog& catalog)
{
    std::vector<Folded> out;
    out.reserve(catalog.size());
    // Folding once here spares each pass of `matchFolded` from folding every name again.
    for (const auto& app : catalog) out.push_back({&app, fold(app.name)});
    return out;
}

// One pass's choice among its candidates, or nothing when they are
// ambiguous.
const CatalogApp* best(const std::vector<const CatalogApp*>& found)
{
    if (found.empty()) return nullptr;
    const auto firstRunning = [&]() -> const CatalogApp* {
        for (const auto* app : found)
            if (app->isRunning) return app;
        return nullptr;
    };
    // Copies of one app share a bundle id. Two copies of one app, one of them running, give the
    // running copy.
    const bool oneApp = std::all_of(found.begin(), found.end(), [&](const CatalogApp* app) { return app->bundleId == found.front()->bundleId; });
    if (oneApp) {
        const auto* running = firstRunning();
        return running ? running : found.front();
    }
    // With several different apps, only a single running app wins. If A runs and B does not, A is
    // picked; if A and B both run, the pass is ambiguous and gives nothing.
    const auto* running = firstRunning();
    if (!running) return nullptr;
    for (const auto* app : found)
        if (app->isRunning && app->bundleId != running->bundleId) return nullptr;
    return running;
}

std::optional<CatalogApp> matchFolded(std::string_view word, const std::vector<Folded>& catalog)
{
    // An empty fold, such as blanks or punctuation only, matches nothing rather than every name by
    // prefix.
    const std::string key = fold(word);
    if (key.empty()) return std::nullopt;
    const AliasRow* row = aliasRow(key);
    const auto pass = [&](auto&& holds) {
        std::vector<const CatalogApp*> found;
        for (const auto& entry : catalog)
            if (holds(entry.name)) found.push_back(entry.app);
        return best(found);
    };
    // Each pass returns at once on a single pick. An empty or ambiguous pass falls through to the
    // next one.
    if (const auto* app = pass([&](const std::string& name) { return name == key; })) return *app;
    if (row) {
        if (const auto* app = pass([&](const std::string& name) { return rowNames(row, name); })) return *app;
    }
    // Also matches when the catalogue name is itself an alias word standing for the typed key. For
    // example, "Visual Studio Code" folds to "visualstudiocode" and finds an app named "VS Code",
    // whose folded name "vscode" is an alias for it.
    const auto eitherWay = [&](const std::string& name) { return rowNames(row, name) || rowNames(aliasRow(name), key); };
    if (const auto* app = pass(eitherWay)) return *app;
    // A key of one or two characters never prefix-matches, so "c" does not pull in every app
    // starting with c.
    if (Utf8Text::length(key) >= 3) {
        if (const auto* app = pass([&](const std::string& name) { return name.starts_with(key); })) return *app;
    }
    // Each retry strips one trailing qualifier and runs all passes again. "Code desktop app"
    // retries as "Code".
    if (const auto bare = withoutQualifier(word)) return matchFolded(*bare, catalog);
    return std::nullopt;
}

// The address of a site entry: the cleaned entry, else its host's page.
std::string siteURL(std::string_view entry, const std::string& hostKey)
{
    if (auto url = WorkspaceURL::sanitize(entry)) return *url;
    return homePage(hostKey);
}

WorkspaceLaunchResource member(const WorkspaceSubject& subject, std::string display, std::string entry,
    WorkspaceResourceSource source, WallTime now, const IdMaker& newId)
{
    // Only id, subject, names, source and time are set here. Callers add the bundle id or launch
    // URL.
    WorkspaceLaunchResource out;
    out.id = newId();
    out.subject = subject;
    out.displayName = std::move(display);
    out.semanticEntry = std::move(entry);
    out.source = source;
    out.createdAt = now;
    return out;
}

std::optional<CatalogApp> bindable(std::optional<CatalogApp> app)
{
    // A matched app that is this program or a system surface is dropped, so the caller falls back
    // to the bare word.
    if (app && !mayBind(*app)) return std::nullopt;
    return app;
}

} // namespace

// The span stays valid for the program's life, since it views a function-static vector.
std::span<const AliasRow> aliases() { return aliasRows(); }

std::span<const std::vector<std::string_view>> qualifiers()
{
    // Two-word sequences come before the single words they end with. So "Word desktop app" gives
    // "Word", not "Word desktop". Entries are lower case because text words are lower-cased before
    // comparison.
    static const std::vector<std::vector<std::string_view>> words{
        {"desktop", "app"}, {"mac", "app"}, {"for", "mac"}, {"for", "desktop"}, {"desktop"}, {"application"}, {"app"},
    };
    return words;
}

std::string fold(std::string_view text)
{
    // For example, "Visual Studio Code" becomes "visualstudiocode" and "VS-Code" becomes "vscode".
    return Utf8Text::keptCodePoints(Utf8Text::lowercased(text), Utf8Text::isLetterMarkOrNumber);
}

std::optional<std::string> withoutQualifier(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // Splits on ASCII whitespace only. Runs of blanks yield no empty words.
    while (at < text.size()) {
        const auto start = text.find_first_not_of(" \t\n\r\f\v", at);
        if (start == std::string_view::npos) break;
        const auto end = std::min(text.find_first_of(" \t\n\r\f\v", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    for (const auto& qualifier : qualifiers()) {
        const std::size_t n = qualifier.size();
        // A qualifier needs more words than it has, so a lone "App" keeps its word and gives
        // nothing.
        if (words.size() <= n) continue;
        bool applies = true;
        for (std::size_t i = 0; i < n && applies; ++i)
            applies = Utf8Text::lowercased(words[words.size() - n + i]) == qualifier[i];
        if (!applies) continue;
        std::string out;
        // Rejoins the kept words with single spaces, keeping their case. "Visual  Studio Code for
        // Mac" gives "Visual Studio Code".
        for (std::size_t i = 0; i + n < words.size(); ++i) {
            if (i > 0) out += ' ';
            out += words[i];
        }
        return out;
    }
    return std::nullopt;
}

std::optional<CatalogApp> matchApp(std::string_view word, const Catalog& catalog)
{
    // Folds the whole catalogue for this one word. `resolve` folds once instead and calls
    // `matchFolded` for each word.
    return matchFolded(word, foldedCatalog(catalog));
}

// Binding is allowed exactly when hiding is, so an app that is never hidden is never bound.
bool mayBind(const CatalogApp& app) { return WorkspaceExclusions::mayHide(app.bundleId); }

std::optional<WorkspaceLaunchResource> resource(const CatalogApp& app, WallTime now, const IdMaker& newId)
{
    // Keys the member by the app's name through `ofEntry`. A name that does not give an app
    // subject makes no member.
    const auto subject = WorkspaceSubject::ofEntry(app.name);
    if (!subject || subject->kind != WorkspaceSubject::Kind::app) return std::nullopt;
    // Source is `currentResource` here. `typedResource` overwrites it with `userSelected`.
    auto out = member(*subject, app.name, app.name, WorkspaceResourceSource::currentResource, now, newId);
    out.bundleId = app.bundleId;
    return out;
}

std::optional<WorkspaceLaunchResource> siteResource(std::string_view address, WallTime now, const IdMaker& newId)
{
    // The launch URL keeps the whole cleaned address, while subject, display name and entry are
    // only the normalized host. Two pages of one host therefore share a subject.
    const auto cleaned = WorkspaceURL::sanitize(address);
    if (!cleaned) return std::nullopt;
    const auto url = UrlComponents::parse(*cleaned);
    if (!url || !url->host) return std::nullopt;
    const auto host = WorkspaceSubject::normalizedHost(*url->host);
    if (!host) return std::nullopt;
    auto out = member({WorkspaceSubject::Kind::website, *host}, *host, *host, WorkspaceResourceSource::currentResource, now, newId);
    out.launchURL = *cleaned;
    return out;
}

std::optional<WorkspaceLaunchResource> typedResource(std::string_view text, const Catalog& catalog, WallTime now,
    const IdMaker& newId)
{
    const std::string trimmed = Utf8Text::trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    // Any dot sends the entry down the site path, before any catalogue match is tried.
    if (trimmed.find('.') != std::string::npos) {
        const auto host = WorkspaceSubject::normalizedHost(trimmed);
        if (!host) return std::nullopt;
        auto out = member({WorkspaceSubject::Kind::website, *host}, *host, *host, WorkspaceResourceSource::currentResource, now, newId);
        out.launchURL = siteURL(trimmed, *host);
        return out;
    }
    // Text made only of punctuation or symbols names nothing.
    if (!Utf8Text::anyCodePoint(trimmed, Utf8Text::isLetterOrNumber)) return std::nullopt;
    if (const auto app = bindable(matchApp(trimmed, catalog))) {
        // When the matched app's name makes no app subject, this falls through to the bare word
        // below.
        if (auto out = resource(*app, now, newId)) {
            out->source = WorkspaceResourceSource::userSelected;
            return out;
        }
    }
    // The bare word is keyed by its lower-cased trimmed text but shown as typed. It has no bundle
    // id or address, so `readiness` can still try to bind it from the catalogue.
    return member({WorkspaceSubject::Kind::app, Utf8Text::lowercased(trimmed)}, trimmed, trimmed,
        WorkspaceResourceSource::userSelected, now, newId);
}

std::vector<WorkspaceLaunchResource> resolve(const std::vector<std::string>& apps, const std::vector<std::string>& sites,
    const Catalog& catalog, const std::vector<WorkspaceLaunchResource>& existing, WallTime now, const IdMaker& newId)
{
    // Only members this function did not guess are reusable, so earlier guesses are redone on
    // every call. For a repeated subject, the last member of `existing` wins.
    std::unordered_map<WorkspaceSubject, const WorkspaceLaunchResource*, WorkspaceSubject::Hash> kept;
    for (const auto& resource : existing)
        if (resource.source != WorkspaceResourceSource::resolvedGuess) kept[resource.subject] = &resource;

    const auto folded = foldedCatalog(catalog);
    std::vector<WorkspaceLaunchResource> out;
    SubjectSet produced;
    // A reused member is copied unchanged, id and source included.
    const auto reuse = [&](const WorkspaceSubject& subject) {
        const auto found = kept.find(subject);
        if (found == kept.end()) return false;
        out.push_back(*found->second);
        return true;
    };

    for (const auto& word : apps) {
        const auto subject = WorkspaceSubject::ofEntry(word);
        // Dotted words in the app list are skipped here, not turned into sites. A subject already
        // produced is not repeated.
        if (!subject || subject->kind == WorkspaceSubject::Kind::website || produced.contains(*subject)) continue;
        if (reuse(*subject)) {
            produced.insert(*subject);
            continue;
        }
        const auto app = matchFolded(word, folded);
        // The subject is not marked produced, so a later word with the same subject is tried again
        // and skipped the same way.
        if (app && !mayBind(*app)) continue; // this program or a system surface: never a member
        // Shows the matched app's name when there is one, else the trimmed word. The semantic
        // entry keeps the word untouched.
        auto guess = member(*subject, app ? app->name : Utf8Text::trimmed(word), word, WorkspaceResourceSource::resolvedGuess, now, newId);
        if (app) guess.bundleId = app->bundleId;
        out.push_back(std::move(guess));
        produced.insert(*subject);
    }
    for (const auto& word : sites) {
        const auto host = WorkspaceSubject::normalizedHost(word);
        if (!host) continue;
        const WorkspaceSubject subject{WorkspaceSubject::Kind::website, *host};
        // The subject is marked produced before reuse is tried, so a reused site also blocks later
        // words with the same host.
        if (!produced.insert(subject).second) continue;
        if (reuse(subject)) continue;
        auto guess = member(subject, *host, word, WorkspaceResourceSource::resolvedGuess, now, newId);
        guess.launchURL = siteURL(word, *host);
        out.push_back(std::move(guess));
    }
    return out;
}

std::vector<WorkspaceResourceState> dedupeByApp(const std::vector<WorkspaceResourceState>& states)
{
    std::vector<WorkspaceResourceState> out;
    std::unordered_set<std::string> apps;
    for (const auto& state : states) {
        // Bundle ids are compared lower-cased. A missing or empty id counts as no app.
        const std::string id = state.resource.bundleId ? Utf8Text::lowercased(*state.resource.bundleId) : std::string();
        // The first row of each app is kept and later ones are dropped. Rows without an app always
        // stay.
        if (!id.empty() && !apps.insert(id).second) continue;
        out.push_back(state);
    }
    return out;
}

std::string homePage(std::string_view hostKey)
{
    // Only the exact key "localhost" gets plain http; every other key gets https.
    if (hostKey == "localhost") return "http://localhost";
    return "https://" + std::string(hostKey);
}

} // namespace WorkspaceResolver
