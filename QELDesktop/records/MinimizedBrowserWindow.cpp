/*
 * Converts a MinimizedBrowserWindow to and from its JSON object with the JsonFields helpers. The
 * date goes through WorkspaceJson's text form in both directions, and the two accessibility fields
 * are written only when present.
 */
#include "records/MinimizedBrowserWindow.h"

#include "records/WorkspaceJson.h"

using namespace JsonFields;

void to_json(nlohmann::json& json, const MinimizedBrowserWindow& window)
{
    json = {
        {"browserBundleId", window.browserBundleId},
        {"windowId", window.windowId},
        {"minimizedAt", WorkspaceJson::dateText(window.minimizedAt)},
        {"wasFullScreen", window.wasFullScreen},
    };
    putOptional(json, "axFrame", window.axFrame);
    putOptional(json, "axPid", window.axPid);
}

void from_json(const nlohmann::json& json, MinimizedBrowserWindow& window)
{
    requireObject(json);
    window.browserBundleId = asString(required(json, "browserBundleId"));
    window.windowId = asString(required(json, "windowId"));
    window.minimizedAt = WorkspaceJson::asDate(required(json, "minimizedAt"));
    window.wasFullScreen = optionalField(json, "wasFullScreen", boolean).value_or(false);
    window.axFrame = optionalField(json, "axFrame", [](const nlohmann::json& value) {
        // Any frame that is not an array of exactly four entries fails the whole record, and each
        // entry must itself read as a number.
        if (!value.is_array() || value.size() != 4) wrongType(value, "four numbers");
        std::vector<double> frame;
        for (const auto& number : value) frame.push_back(asNumber(number));
        return frame;
    });
    window.axPid = optionalField(json, "axPid", integer);
}
