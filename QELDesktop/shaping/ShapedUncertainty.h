#pragma once

#include <string>

// A field of a proposal the coach was unsure of, with its reason.
struct ShapedUncertainty {
    std::string field; // the wire key as the server names it
    std::string reason; // at most 120 characters

    bool operator==(const ShapedUncertainty&) const = default;
};
