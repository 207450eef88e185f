/*
 * Gives a named workspace its display name and its JSON form. to_json writes every field, with
 * dates through WorkspaceJson::dateText, and adds pendingMembers only when it is non-empty.
 * from_json requires every key except preferredBrowserBundleId and pendingMembers. It reads
 * destinations as a string map and pendingMembers as an integer map.
 */
#include "workspace/model/NamedWorkspace.h"

#include "platform/Utf8Text.h"
#include "records/WorkspaceJson.h"

using namespace JsonFields;

std::string NamedWorkspace::displayName() const
{
    // Example: name "  " with a first resource shown as "Slack" gives "Your Slack setup"; with no
    // resources it gives "Your usual setup".
    if (auto trimmed = Utf8Text::trimmed(name); !trimmed.empty()) return trimmed;
    if (!resources.empty()) {
        if (const auto first = Utf8Text::trimmed(resources.front().displayName); !first.empty())
            return "Your " + first + " setup";
    }
    return "Your usual setup";
}

void to_json(nlohmann::json& json, const NamedWorkspace& workspace)
{
    json = {
        {"version", workspace.version},
        {"id", workspace.id},
        {"name", workspace.name},
        {"resources", workspace.resources},
        {"destinations", workspace.destinations},
        {"fingerprints", workspace.fingerprints},
        {"createdAt", WorkspaceJson::dateText(workspace.createdAt)},
        {"updatedAt", WorkspaceJson::dateText(workspace.updatedAt)},
        {"lastUsedAt", WorkspaceJson::dateText(workspace.lastUsedAt)},
        {"useCount", workspace.useCount},
    };
    putOptional(json, "preferredBrowserBundleId", workspace.preferredBrowserBundleId);
    // An empty map is left out, so a workspace saved with one reads back with pendingMembers
    // absent.
    if (workspace.pendingMembers && !workspace.pendingMembers->empty()) json["pendingMembers"] = *workspace.pendingMembers;
}

void from_json(const nlohmann::json& json, NamedWorkspace& workspace)
{
    requireObject(json);
    // Each required call fails the read when its key is missing, so an older record lacking a
    // required key is not loaded.
    workspace.version = asInteger(required(json, "version"));
    workspace.id = asString(required(json, "id"));
    workspace.name = asString(required(json, "name"));
    workspace.resources = WorkspaceJson::asList<WorkspaceLaunchResource>(required(json, "resources"));
    workspace.destinations = asMap(required(json, "destinations"), string);
    workspace.preferredBrowserBundleId = optionalField(json, "preferredBrowserBundleId", string);
    workspace.fingerprints = asStringList(required(json, "fingerprints"));
    workspace.createdAt = WorkspaceJson::asDate(required(json, "createdAt"));
    workspace.updatedAt = WorkspaceJson::asDate(required(json, "updatedAt"));
    workspace.lastUsedAt = WorkspaceJson::asDate(required(json, "lastUsedAt"));
    workspace.useCount = asInteger(required(json, "useCount"));
    workspace.pendingMembers = optionalField(json, "pendingMembers", [](const nlohmann::json& v) {
        return asMap(v, integer);
    });
}
