/*
 * Implements the workspace files' shared date and encoding helpers.
 */
#include "records/WorkspaceJson.h"

#include "platform/ISO.h"

namespace WorkspaceJson {

std::string dateText(WallTime time)
{
    return ISO::fmtPlain(time);
}

WallTime asDate(const Json& value)
{
    const auto parsed = ISO::date(JsonFields::asString(value));
    // A string that is not an ISO-8601 date is reported as a wrong type.
    if (!parsed) JsonFields::wrongType(value, "an ISO-8601 date");
    return *parsed;
}

std::optional<std::string> encode(const Json& value)
{
    try {
        // The trailing newline ends the file. `dump` throws on invalid UTF-8, which becomes none
        // here.
        return value.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace WorkspaceJson
