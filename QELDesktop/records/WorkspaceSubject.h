#pragma once

#include "platform/RawValueTable.h"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// One member of a workspace: an application, keyed by its trimmed,
// lower-cased name, or a website, keyed by its host key. Every stored key
// is later compared with a freshly computed one, so the functions here are
// pure and give byte-stable, composed (NFC) keys. Safe from any thread.
struct WorkspaceSubject {
    enum class Kind { app, website };

    Kind kind = Kind::app;
    std::string key;

    // Kinds equal and keys canonically equal as Unicode text.
    bool operator==(const WorkspaceSubject& other) const;

    // The label shown to the user: a website's key unchanged; an
    // application's key in words split at blanks, each word's first
    // character upper-cased, joined with single blanks.
    std::string display() const;

    // The kind's wire value, a colon and the key: "app:xcode",
    // "website:github.com".
    std::string tagged() const;

    // The host key of a typed site, host or URL: lower case, without
    // scheme, user, path, query, fragment, numeric port and one leading
    // "www."; nothing unless it holds a "." (or is "localhost"), a letter
    // or digit, and no ":".
    static std::optional<std::string> normalizedHost(std::string_view text);

    // What a typed word names: with a "." a website by its host key (or
    // nothing), otherwise an application by its lower-cased text when that
    // holds a letter or digit.
    static std::optional<WorkspaceSubject> ofEntry(std::string_view entry);

    // Equal subjects hash equally (the key is hashed in composed form).
    struct Hash {
        std::size_t operator()(const WorkspaceSubject& subject) const;
    };
};

namespace WorkspaceSubjectKinds {

inline constexpr RawValueTable<WorkspaceSubject::Kind, 2> kRaw{{{
    {WorkspaceSubject::Kind::app, "app"},
    {WorkspaceSubject::Kind::website, "website"},
}}};

constexpr std::string_view rawValue(WorkspaceSubject::Kind kind) { return kRaw.raw(kind); }

} // namespace WorkspaceSubjectKinds

// {"kind": "app" | "website", "key": text}; both required. Keys are read
// as stored, never re-normalised.
void to_json(nlohmann::json& json, const WorkspaceSubject& subject);
void from_json(const nlohmann::json& json, WorkspaceSubject& subject);
