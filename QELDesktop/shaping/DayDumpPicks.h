#pragma once

#include "shaping/ShapedProposal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ticked dump items shaped into proposals. `itemIds` pairs with `picks`
// by position: a pick too incomplete to keep leaves with its item id.
struct DayDumpPicks {
    std::vector<ShapedProposal> picks; // never empty in a record that was read
    std::vector<std::string> itemIds;

    // Nothing for bytes that are not an object, an object carrying "error",
    // "picks" that is not an array of objects, "itemIds" that do not give
    // one text id per pick, or no pick with a title, a done-when and a
    // minimum all non-blank.
    static std::optional<DayDumpPicks> parse(std::string_view bytes);
};
