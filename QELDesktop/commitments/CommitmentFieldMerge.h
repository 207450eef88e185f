#pragma once

#include "records/WorkspaceSubject.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The merge step of every commitment edit: changes an in-memory commitment
// document (the `data` object of a commitments row) and nothing else. Keys
// it does not name are never touched; a key it reads with an unexpected
// type reads as absent and is overwritten when written. Pure; the caller's
// thread.
class CommitmentFieldMerge {
public:
    CommitmentFieldMerge() = delete;

    // The editor's fields: outcomeStatement, definitionOfDone,
    // minimumProgress, firstAction, plannedMinutes, witnessName and
    // relevantContext; a missing key reads as "".
    using Fields = std::map<std::string, std::string>;

    struct Sentence {
        static constexpr const char* finishLine = "A protected session needs a finish line. Fill in Done when and At least.";
        static constexpr const char* notOneField = "Couldn't find that commitment. Open it and change it there.";
        static constexpr const char* staysBlocked = "That site stays blocked, so I left it out.";
        static constexpr const char* alreadySet = "Those were already set, so nothing changed.";
    };

    static constexpr std::size_t kTitleLength = 70; // user-perceived characters
    static constexpr std::int64_t kMaxPlannedMinutes = 240;
    static constexpr std::size_t kRemovalMemory = 24; // per list, newest last

    // Whether the fields name a whole finish line (outcome, done-when, at-least).
    static bool isWritable(const Fields& fields);
    // Merges the editor's fields; changes nothing unless isWritable holds.
    static void apply(const Fields& fields, nlohmann::json& document);
    // Sets one text field, or answers why not and leaves the document as it was.
    static std::optional<std::string> applyOne(const std::string& key, const std::string& value, nlohmann::json& document);

    static void setAside(nlohmann::json& document);
    static void putBack(nlohmann::json& document, const std::string& today, bool hadSessions);
    static void markDone(nlohmann::json& document, std::int64_t nowMs);

    // Whether two JSON values (nullptr: absent) are equal: objects by
    // member whatever their order, arrays in order, numbers by value (5
    // equals 5.0). A text that is not valid UTF-8 or a number that is not
    // finite cannot be written as JSON and equals nothing.
    static bool same(const nlohmann::json* a, const nlohmann::json* b);
    static bool same(const nlohmann::json& a, const nlohmann::json& b) { return same(&a, &b); }

    // The editor's planned length: a whole decimal number (an optional sign
    // and digits, nothing else, within 64 bits), capped at 240; nothing when
    // the text is no such number or is below 1.
    static std::optional<std::int64_t> plannedMinutes(const std::string& text);

    // ----- The workspace lists: expectedApps and expectedWebsites hold
    // entries as typed (trimmed); removedApps and removedWebsites remember
    // what was taken out. Entries become subjects by WorkspaceSubject::ofEntry;
    // stored site entries by their host key first. -----

    // Appends the entries whose subject is not there yet; true when the
    // document changed. Adding an entry forgets its removal.
    static bool addToWorkspace(const std::vector<std::string>& entries, nlohmann::json& document);
    // Takes out every entry of the subjects and remembers them; true when
    // the document changed.
    static bool removeFromWorkspace(const std::vector<WorkspaceSubject>& subjects, nlohmann::json& document);
    // The coach's change of where the work happens; nothing when done, else
    // why not, with the document unchanged. Sites never allowed are left out.
    static std::optional<std::string> setWhere(const std::vector<std::string>& add, const std::vector<std::string>& remove, nlohmann::json& document);
    // The entries (as given, in order) that name sites never allowed.
    static std::vector<std::string> riskyEntries(const std::vector<std::string>& entries);

private:
    static void remember(const std::vector<std::string>& entries, const char* key, nlohmann::json& document);
    static void forgetRemovals(const std::vector<WorkspaceSubject>& subjects, nlohmann::json& document);
};
