#pragma once

#include "platform/Clock.h"
#include "records/CatalogApp.h"
#include "workspace/model/NamedWorkspace.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The workspace the coach creates from members named in words (app names
// and sites as the user said them). Pure: the catalogue, the time and the
// id source come in, nothing is stored; the caller saves the result when
// it holds a resource.
namespace CoachWorkspace {

inline constexpr std::size_t kMaxResources = 24;

// Resources in entry order, each subject once, at most 24 kept (entries
// that are unusable or repeat a subject take no place). Never fails.
NamedWorkspace build(const std::optional<std::string>& name, const std::vector<std::string>& entries, const std::vector<CatalogApp>& catalog,
    WallTime now, const std::function<std::string()>& newId);

} // namespace CoachWorkspace
