/*
 * Builds the set of application ids the workspace never hides, and answers per id whether hiding
 * is allowed. This program's own id is checked on its own, outside the set.
 */
#include "workspace/model/WorkspaceExclusions.h"

#include "judgement/Distractor.h"
#include "platform/AppFolders.h"

namespace WorkspaceExclusions {

const std::set<std::string, std::less<>>& neverHide()
{
    // Built once, on first call. The transparent comparator lets `mayHide` look up a string_view
    // without making a string.
    static const std::set<std::string, std::less<>> ids = [] {
        std::set<std::string, std::less<>> out;
        for (const auto id : Distractor::systemSurfaces()) out.emplace(id);
        for (const auto id : Distractor::linuxSystemSurfaces()) out.emplace(id);
        return out;
    }();
    return ids;
}

bool mayHide(std::string_view bundleId)
{
    if (bundleId == AppFolders::kAppId) return false;
    return !neverHide().contains(bundleId);
}

} // namespace WorkspaceExclusions
