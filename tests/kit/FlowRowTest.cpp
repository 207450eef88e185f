/*
 * Checks FlowRow::flow, the pure layout step that turns child sizes, an optional row width and two
 * spacings into origins and a total size, against a table of named cases.
 */
#include "kit/FlowRow.h"

#include <gtest/gtest.h>

namespace {

TEST(FlowRowTest, PlacesAndSizesOnRectangles)
{
    const struct {
        const char* name;
        std::vector<QSizeF> sizes;
        std::optional<double> width;
        std::vector<QPointF> origins;
        QSizeF size;
    } rows[] = {
        {"two share a row, the third wraps", {{50, 20}, {60, 30}, {40, 20}}, 120, {{0, 0}, {56, 0}, {0, 36}}, {116, 56}},
        {"no width: one row, gaps between", {{50, 20}, {60, 30}, {40, 20}}, std::nullopt, {{0, 0}, {56, 0}, {122, 0}}, {162, 30}},
        {"width 0: a row each, width 0", {{50, 20}, {60, 30}}, 0, {{0, 0}, {0, 26}}, {0, 56}},
        {"ends exactly on the edge: stays", {{50, 20}, {64, 20}}, 120, {{0, 0}, {56, 0}}, {120, 20}},
        {"ends past the edge: wraps", {{50, 20}, {65, 20}}, 120, {{0, 0}, {0, 26}}, {65, 46}},
        {"wider than the row: its own row, width capped", {{200, 10}, {20, 10}}, 120, {{0, 0}, {0, 16}}, {120, 26}},
        {"no children", {}, 120, {}, {0, 0}},
    };
    for (const auto& row : rows) {
        // In the first row, the first child ends at 50 and the next starts at 56 and ends at 116,
        // within 120. The third would end at 162, so it wraps to y 30 + 6 = 36, and the total is
        // 116 by 56.
        const auto flow = FlowRow::flow(row.sizes, row.width, 6, 6);
        EXPECT_EQ(flow.origins, row.origins) << row.name;
        EXPECT_EQ(flow.size, row.size) << row.name;
    }
}

} // namespace
