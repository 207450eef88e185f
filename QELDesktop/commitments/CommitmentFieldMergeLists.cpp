/*
 * Edits the workspace lists of a commitment document. Each method reads expectedApps and
 * expectedWebsites as string arrays, edits copies, and writes them back, erasing a key whose list
 * ends up empty. Entries taken out are recorded in removedApps and removedWebsites. Entries are
 * compared by WorkspaceSubject rather than by text, and a stored site entry also matches by its
 * normalized host. addToWorkspace and setWhere clear the removal memory for the subjects they add,
 * while removeFromWorkspace appends to it. A list key holding anything other than an array of
 * strings reads as empty and is replaced or erased when the list is written.
 */
#include "commitments/CommitmentFieldMerge.h"

#include "judgement/Distractor.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <set>
#include <unordered_set>

using nlohmann::json;

namespace {

using Subjects = std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>;
using List = std::vector<std::string>;

// A list key: its strings, or nothing when absent or anything else.
std::optional<List> storedList(const json& document, const char* key)
{
    const auto it = document.find(key);
    if (it == document.end() || !it->is_array()) return std::nullopt;
    List out;
    for (const auto& element : *it) {
        // A single non-string element rejects the whole array, so a mixed array reads as absent
        // rather than as its string part.
        if (!element.is_string()) return std::nullopt;
        out.push_back(element.get<std::string>());
    }
    return out;
}

// Absent and malformed lists both read as empty here. Use storedList where the two must be told
// apart, as forgetRemovals does.
List listAt(const json& document, const char* key) { return storedList(document, key).value_or(List{}); }

void writeList(json& document, const char* key, const List& list)
{
    // An emptied list removes its key instead of storing [], so removing the last app leaves no
    // expectedApps key at all.
    if (list.empty()) document.erase(key);
    else document[key] = list;
}

// A stored site entry names the site of its host key when it has one.
std::optional<WorkspaceSubject> siteSubject(std::string_view entry)
{
    // The host key is tried first, so two site entries that differ in text but share a normalized
    // host name the same subject. Entries with no host fall back to ofEntry.
    if (auto host = WorkspaceSubject::normalizedHost(entry)) return WorkspaceSubject{WorkspaceSubject::Kind::website, std::move(*host)};
    return WorkspaceSubject::ofEntry(entry);
}

// Each site entry adds both its ofEntry subject and its host subject, so a new entry matching
// either form counts as already present.
Subjects knownSubjects(const List& apps, const List& sites)
{
    Subjects known;
    for (const auto& entry : apps) {
        if (auto subject = WorkspaceSubject::ofEntry(entry)) known.insert(std::move(*subject));
    }
    for (const auto& entry : sites) {
        if (auto subject = WorkspaceSubject::ofEntry(entry)) known.insert(std::move(*subject));
        if (auto host = WorkspaceSubject::normalizedHost(entry)) known.insert(WorkspaceSubject{WorkspaceSubject::Kind::website, std::move(*host)});
    }
    return known;
}

// Appends each entry whose subject is new; true when any was appended.
bool appendNew(const std::vector<std::string>& entries, const std::set<std::string>& skip, Subjects& known, List& apps, List& sites)
{
    bool appended = false;
    for (const auto& entry : entries) {
        // The skip set is matched by exact text as given, untrimmed, which is how setWhere passes
        // riskyEntries' output.
        if (skip.count(entry)) continue;
        auto subject = WorkspaceSubject::ofEntry(entry);
        // Inserting into known here also stops a duplicate later in the same batch from being
        // appended twice. Entries with no subject are dropped.
        if (!subject || known.count(*subject)) continue;
        known.insert(std::move(*subject));
        std::string trimmed = Utf8Text::trimmed(entry);
        (trimmed.find('.') != std::string::npos ? sites : apps).push_back(std::move(trimmed));
        appended = true;
    }
    return appended;
}

// Entries that yield no subject are left out, so the result can be shorter than the input.
std::vector<WorkspaceSubject> subjectsOf(const std::vector<std::string>& entries)
{
    std::vector<WorkspaceSubject> out;
    for (const auto& entry : entries) {
        if (auto subject = WorkspaceSubject::ofEntry(entry)) out.push_back(std::move(*subject));
    }
    return out;
}

// Keeps the order of the entries it keeps. When taken is given, it collects the removed entries
// exactly as stored, which is what remember then records.
template <typename SubjectOf>
List without(const List& list, const Subjects& subjects, SubjectOf subjectOf, List* taken = nullptr)
{
    List kept;
    for (const auto& entry : list) {
        const auto subject = subjectOf(entry);
        if (subject && subjects.count(*subject)) {
            if (taken) taken->push_back(entry);
        } else {
            kept.push_back(entry);
        }
    }
    return kept;
}

} // namespace

std::vector<std::string> CommitmentFieldMerge::riskyEntries(const std::vector<std::string>& entries)
{
    std::vector<std::string> out;
    for (const auto& entry : entries) {
        const std::string trimmed = Utf8Text::trimmed(entry);
        // Entries with no dot are treated as apps and are never risky. The untrimmed entry is
        // returned so that setWhere can skip it by exact text.
        if (trimmed.empty() || trimmed.find('.') == std::string::npos) continue;
        const auto host = WorkspaceSubject::normalizedHost(trimmed);
        if (host && Distractor::universalRiskLabel(*host)) out.push_back(entry);
    }
    return out;
}

bool CommitmentFieldMerge::addToWorkspace(const std::vector<std::string>& entries, json& document)
{
    if (!document.is_object()) document = json::object();
    List apps = listAt(document, "expectedApps");
    List sites = listAt(document, "expectedWebsites");
    Subjects known = knownSubjects(apps, sites);
    if (!appendNew(entries, {}, known, apps, sites)) return false;
    writeList(document, "expectedApps", apps);
    writeList(document, "expectedWebsites", sites);
    // The removal memory is cleared for every added subject, including those already in the lists.
    forgetRemovals(subjectsOf(entries), document);
    return true;
}

bool CommitmentFieldMerge::removeFromWorkspace(const std::vector<WorkspaceSubject>& subjects, json& document)
{
    // A non-object document is left as it is, unlike in the adding paths, which replace it with an
    // empty object.
    if (subjects.empty() || !document.is_object()) return false;
    const Subjects wanted(subjects.begin(), subjects.end());
    List takenApps, takenSites;
    const List apps = without(listAt(document, "expectedApps"), wanted, WorkspaceSubject::ofEntry, &takenApps);
    const List sites = without(listAt(document, "expectedWebsites"), wanted, siteSubject, &takenSites);
    // When nothing matched, nothing is written and the removal memory is untouched.
    if (takenApps.empty() && takenSites.empty()) return false;
    writeList(document, "expectedApps", apps);
    writeList(document, "expectedWebsites", sites);
    remember(takenApps, "removedApps", document);
    remember(takenSites, "removedWebsites", document);
    return true;
}

std::optional<std::string> CommitmentFieldMerge::setWhere(const std::vector<std::string>& add, const std::vector<std::string>& remove, json& document)
{
    // An empty request is reported as already set rather than as done.
    if (add.empty() && remove.empty()) return std::string(Sentence::alreadySet);
    const auto riskyList = riskyEntries(add);
    const std::set<std::string> risky(riskyList.begin(), riskyList.end());
    const std::set<std::string> distinctAdd(add.begin(), add.end());
    // Refuses only when the request is all additions and every distinct addition is risky. For
    // example, add {"x.com","x.com"} with x.com risky gives 1 >= 1. A mix of risky and other
    // entries goes ahead with the risky ones skipped.
    if (remove.empty() && risky.size() >= distinctAdd.size()) return std::string(Sentence::staysBlocked);

    if (!document.is_object()) document = json::object();
    const List readApps = listAt(document, "expectedApps");
    const List readSites = listAt(document, "expectedWebsites");
    List apps = readApps, sites = readSites;
    const auto removed = subjectsOf(remove);
    if (!removed.empty()) {
        const Subjects gone(removed.begin(), removed.end());
        // Unlike removeFromWorkspace, removals here are not recorded in removedApps or
        // removedWebsites.
        apps = without(apps, gone, WorkspaceSubject::ofEntry);
        sites = without(sites, gone, siteSubject);
    }
    Subjects known = knownSubjects(apps, sites);
    appendNew(add, risky, known, apps, sites);
    // A removal that matched nothing, combined with additions already present, leaves the lists
    // equal, so the call reports already set and writes nothing.
    if (apps == readApps && sites == readSites) return std::string(Sentence::alreadySet);
    writeList(document, "expectedApps", apps);
    writeList(document, "expectedWebsites", sites);
    forgetRemovals(subjectsOf(add), document);
    return std::nullopt;
}

void CommitmentFieldMerge::remember(const std::vector<std::string>& entries, const char* key, json& document)
{
    if (entries.empty()) return;
    List memory = listAt(document, key);
    for (const auto& entry : entries) {
        std::string trimmed = Utf8Text::trimmed(entry);
        if (trimmed.empty()) continue;
        const std::string lowered = Utf8Text::lowercased(trimmed);
        // Earlier copies are dropped case-insensitively, so re-removing "Notes" after "notes"
        // leaves a single entry, moved to the newest end with the new spelling.
        memory.erase(std::remove_if(memory.begin(), memory.end(), [&](const std::string& item) { return Utf8Text::lowercased(item) == lowered; }), memory.end());
        memory.push_back(std::move(trimmed));
    }
    // Keeps only the newest 24. For example, 23 stored plus 3 new makes 26, so the first 2 are
    // dropped.
    if (memory.size() > kRemovalMemory) memory.erase(memory.begin(), memory.end() - static_cast<std::ptrdiff_t>(kRemovalMemory));
    document[key] = memory;
}

void CommitmentFieldMerge::forgetRemovals(const std::vector<WorkspaceSubject>& subjects, json& document)
{
    if (subjects.empty()) return;
    const Subjects forgotten(subjects.begin(), subjects.end());
    auto forget = [&](const char* key, auto subjectOf) {
        const auto memory = storedList(document, key);
        if (!memory) return;
        const List kept = without(*memory, forgotten, subjectOf);
        // The key is rewritten only when something was forgotten. A malformed memory list is left
        // untouched, and one that empties is erased.
        if (kept.size() != memory->size()) writeList(document, key, kept);
    };
    forget("removedApps", WorkspaceSubject::ofEntry);
    forget("removedWebsites", siteSubject);
}
