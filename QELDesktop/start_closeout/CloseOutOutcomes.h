#pragma once

#include <array>
#include <string_view>
#include <vector>

// The six outcomes a close-out records, in the order of the list and of
// the arrow keys; the first three answer the finish-line question.
namespace CloseOutOutcomes {

struct Entry {
    std::string_view key;  // the outcome code recorded
    std::string_view icon; // a symbol name
};

inline constexpr std::array<Entry, 6> all{{
    {"completed", "checkmark.circle.fill"},
    {"meaningful_progress", "arrow.up.right"},
    {"small_progress", "circle"},
    {"blocked", "exclamationmark.circle"},
    {"stopped", "hand.raised"},
    {"abandoned", "xmark.circle"},
}};
inline constexpr std::size_t kFinishLineCount = 3;

std::vector<std::string_view> pickKeys();

} // namespace CloseOutOutcomes
