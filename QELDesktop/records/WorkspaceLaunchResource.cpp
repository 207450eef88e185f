/*
 * Writes and reads a workspace launch resource in the workspace file coding. On writing, the
 * required fields are always present and `bundleId` and `launchURL` appear only when set. Reading
 * demands an object with every required key. It reads the subject through its own `from_json` and
 * reads `source` and `createdAt` strictly, so an unknown source word or a non-ISO date fails the
 * read.
 */
#include "records/WorkspaceLaunchResource.h"

#include "records/WorkspaceJson.h"

using namespace JsonFields;

void to_json(nlohmann::json& json, const WorkspaceLaunchResource& resource)
{
    // Assigning the braced list replaces whatever the target already held.
    json = {
        {"id", resource.id},
        {"subject", resource.subject},
        {"displayName", resource.displayName},
        {"semanticEntry", resource.semanticEntry},
        {"source", WorkspaceResourceSources::kRaw.raw(resource.source)},
        {"createdAt", WorkspaceJson::dateText(resource.createdAt)},
    };
    putOptional(json, "bundleId", resource.bundleId);
    putOptional(json, "launchURL", resource.launchURL);
}

void from_json(const nlohmann::json& json, WorkspaceLaunchResource& resource)
{
    requireObject(json);
    resource.id = asString(required(json, "id"));
    resource.subject = required(json, "subject").get<WorkspaceSubject>();
    resource.displayName = asString(required(json, "displayName"));
    resource.semanticEntry = asString(required(json, "semanticEntry"));
    resource.bundleId = optionalField(json, "bundleId", string);
    resource.launchURL = optionalField(json, "launchURL", string);
    // The source must be one of the table's words; any other text is reported as a wrong type.
    resource.source = WorkspaceJson::asEnum(required(json, "source"), WorkspaceResourceSources::kRaw);
    resource.createdAt = WorkspaceJson::asDate(required(json, "createdAt"));
}
