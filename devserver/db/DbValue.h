#pragma once

#include <cstdint>
#include <string>
#include <variant>

// One SQL value: NULL, an integer, a real, or text (blobs travel as text).
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct DbBlob {
    std::string bytes;
};
