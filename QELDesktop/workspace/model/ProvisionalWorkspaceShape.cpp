/*
 * Gives a provisional shape its JSON form. to_json writes all eight fields, with dates through
 * WorkspaceJson::dateText. from_json requires every key and reads them through the same helpers as
 * named workspaces, so a record missing any key fails.
 */
#include "workspace/model/ProvisionalWorkspaceShape.h"

#include "records/WorkspaceJson.h"

using namespace JsonFields;

void to_json(nlohmann::json& json, const ProvisionalWorkspaceShape& shape)
{
    json = {
        {"version", shape.version},
        {"id", shape.id},
        {"fingerprints", shape.fingerprints},
        {"resources", shape.resources},
        {"destinations", shape.destinations},
        {"firstSeenAt", WorkspaceJson::dateText(shape.firstSeenAt)},
        {"lastSeenAt", WorkspaceJson::dateText(shape.lastSeenAt)},
        {"seenCount", shape.seenCount},
    };
}

void from_json(const nlohmann::json& json, ProvisionalWorkspaceShape& shape)
{
    requireObject(json);
    // The stored version is read as is; nothing here compares it.
    shape.version = asInteger(required(json, "version"));
    shape.id = asString(required(json, "id"));
    shape.fingerprints = asStringList(required(json, "fingerprints"));
    shape.resources = WorkspaceJson::asList<WorkspaceLaunchResource>(required(json, "resources"));
    shape.destinations = asMap(required(json, "destinations"), string);
    shape.firstSeenAt = WorkspaceJson::asDate(required(json, "firstSeenAt"));
    shape.lastSeenAt = WorkspaceJson::asDate(required(json, "lastSeenAt"));
    shape.seenCount = asInteger(required(json, "seenCount"));
}
