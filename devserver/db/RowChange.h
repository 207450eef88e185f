#pragma once

#include <string>

// A row of a table the realtime channel covers that a write inserted,
// updated or deleted, noted while its transaction runs.
struct RowChange {
    enum class Kind { insert, update, remove };
    std::string table;
    std::string id;
    std::string userId;
    Kind kind = Kind::update;
};
