/*
 * Builds the wire object of a finished shaping conversation, turning the enums into their words
 * through the record's tables.
 */
#include "records/ShapingRecord.h"

#include <nlohmann/json.hpp>

nlohmann::json ShapingRecord::payload() const
{
    nlohmann::json out{
        {"sourceText", sourceText},
        {"turns", turns},
        {"optionsOffered", optionsOffered},
        {"answeredByChip", answeredByChip},
        {"changeNotes", changeNotes},
        {"dropped", dropped},
        {"workspaceRemoved", workspaceRemoved},
        {"outcome", outcomeWire.raw(outcome)},
        {"commitmentIds", commitmentIds},
    };
    // An empty day key counts as unset and is left out. A `msToAccept` of 0 is still sent, since
    // only an absent value is omitted.
    if (!dayKey.empty()) out["dayKey"] = dayKey;
    if (msToAccept) out["msToAccept"] = *msToAccept;
    if (firstRunChoice) out["firstRunChoice"] = firstRunChoiceWire.raw(*firstRunChoice);
    return out;
}
