/*
 * Converts a workspace recipe to and from JSON and makes the empty recipe for a commitment.
 * Writing always emits version, commitment, fingerprint, resources, destinations and update time,
 * adds the mode and removal list only when present, and writes the browser through putOptional.
 * Reading requires the same six keys and treats the other three as optional, so an empty removal
 * list stays distinct from none.
 */
#include "workspace/launch/WorkspaceLaunchRecipe.h"

#include "records/WorkspaceJson.h"

using namespace JsonFields;

WorkspaceLaunchRecipe WorkspaceLaunchRecipe::empty(std::string commitmentId, WallTime now)
{
    // The fingerprint stays empty and the resources, destinations and removals unset, so only the
    // id, the time and the default version carry meaning.
    WorkspaceLaunchRecipe recipe;
    recipe.commitmentId = std::move(commitmentId);
    recipe.updatedAt = now;
    return recipe;
}

void to_json(nlohmann::json& json, const WorkspaceLaunchRecipe& recipe)
{
    json = {
        {"version", recipe.version},
        {"commitmentId", recipe.commitmentId},
        {"semanticFingerprint", recipe.semanticFingerprint},
        {"resources", recipe.resources},
        {"destinations", recipe.destinations},
        {"updatedAt", WorkspaceJson::dateText(recipe.updatedAt)},
    };
    // The mode is stored as its raw value text and read back through WorkspaceModes::kRaw.
    if (recipe.preferredMode) json["preferredMode"] = WorkspaceModes::rawValue(*recipe.preferredMode);
    putOptional(json, "preferredBrowserBundleId", recipe.preferredBrowserBundleId);
    // An empty removal list is still written, which keeps it apart from a list that was never
    // recorded.
    if (recipe.removedFromWork) json["removedFromWork"] = *recipe.removedFromWork;
}

void from_json(const nlohmann::json& json, WorkspaceLaunchRecipe& recipe)
{
    requireObject(json);
    recipe.version = asInteger(required(json, "version"));
    recipe.commitmentId = asString(required(json, "commitmentId"));
    recipe.semanticFingerprint = asString(required(json, "semanticFingerprint"));
    recipe.preferredMode = optionalField(json, "preferredMode", [](const nlohmann::json& v) {
        return WorkspaceJson::asEnum(v, WorkspaceModes::kRaw);
    });
    recipe.preferredBrowserBundleId = optionalField(json, "preferredBrowserBundleId", string);
    recipe.resources = WorkspaceJson::asList<WorkspaceLaunchResource>(required(json, "resources"));
    recipe.destinations = asMap(required(json, "destinations"), string);
    recipe.updatedAt = WorkspaceJson::asDate(required(json, "updatedAt"));
    recipe.removedFromWork = optionalField(json, "removedFromWork", [](const nlohmann::json& v) {
        return WorkspaceJson::asList<WorkspaceSubject>(v);
    });
}
