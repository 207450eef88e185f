/*
 * Converts HiddenApp to and from its stored JSON, writing the reason by its raw name and the
 * hidden time as a store date.
 */
#include "records/HiddenApp.h"

#include "records/WorkspaceJson.h"

using namespace JsonFields;

void to_json(nlohmann::json& json, const HiddenApp& app)
{
    json = {
        {"bundleId", app.bundleId},
        {"displayName", app.displayName},
        {"reason", HiddenAppReasons::kRaw.raw(app.reason)},
        {"hiddenAt", WorkspaceJson::dateText(app.hiddenAt)},
        {"wasFullScreen", app.wasFullScreen},
    };
}

void from_json(const nlohmann::json& json, HiddenApp& app)
{
    requireObject(json);
    app.bundleId = asString(required(json, "bundleId"));
    app.displayName = asString(required(json, "displayName"));
    app.reason = WorkspaceJson::asEnum(required(json, "reason"), HiddenAppReasons::kRaw);
    app.hiddenAt = WorkspaceJson::asDate(required(json, "hiddenAt"));
    // Only wasFullScreen may be missing or null; every other key must be present with its type, or
    // the whole read throws.
    app.wasFullScreen = optionalField(json, "wasFullScreen", boolean).value_or(false);
}
