#pragma once

#include "records/ActiveWorkspaceSession.h"
#include "records/WorkspaceSubject.h"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// What the workspace knows that relevance judgement asks about: whose live
// workspace a record is, the names of its members, the classifier's
// request, and when an application name is one of a list of names. Which
// subjects the user removed from the work comes from the workspace's rows,
// in `workspace/launch/RemovedFromWork.h`. Pure; safe from any thread.
namespace WorkspaceTruth {

inline constexpr std::size_t kMaxNames = 12;
inline constexpr std::size_t kExcerptCap = 800;

// The record when it belongs to `commitmentId`, or when no (or an empty)
// commitment id is given; otherwise nothing.
std::optional<ActiveWorkspaceSession> record(const std::optional<ActiveWorkspaceSession>& session,
    const std::optional<std::string>& commitmentId);

// The display names of the planned members, then the added ones: trimmed,
// blank ones and repeats (ignoring case) left out, at most 12.
std::vector<std::string> workspaceNames(const std::vector<WorkspaceSubject>& planned, const std::vector<WorkspaceSubject>& additions);

// The "classify_foreground" request of the foreground classifier:
// "foreground" with each non-empty one of "appName", "host" and "title";
// "workspace" when there are names; "excerpt" when the excerpt, collapsed
// and cut to its newest 800 characters, is not empty.
nlohmann::json classifyBody(const std::optional<std::string>& appName, const std::optional<std::string>& host,
    const std::optional<std::string>& title, const std::vector<std::string>& workspace, const std::optional<std::string>& excerpt);

// Whether an application name (trimmed, lower-cased) is one of `names`: a
// name equals it, is contained in it, or (for an application name of three
// characters or more) contains it. Names are compared as given; names of
// fewer than three characters are skipped.
bool appNameMatchesAnyOf(std::string_view appName, const std::vector<std::string>& names);

// A commitment's app and site texts without those whose subject the user
// removed from this work; kept texts are unchanged and in order. An app
// text is read as a typed word; a site text by its host key, else as a
// typed word.
std::pair<std::vector<std::string>, std::vector<std::string>> withoutRemoved(const std::vector<std::string>& apps,
    const std::vector<std::string>& sites, const std::vector<WorkspaceSubject>& removed);

} // namespace WorkspaceTruth
