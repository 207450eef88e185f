#pragma once

#include <cstdint>
#include <string>

// The server's offer to let a subject (an app or a site) count as a kind
// of work from now on. `reason` is "judged", "observed" or anything else
// ("override" by default: the user kept needing it).
struct AllowOffer {
    std::string subject;  // never empty
    std::string workType; // never empty
    std::string reason;
    std::int64_t minutes = 0; // never below 0

    // The question the recap asks about the offer.
    std::string ask() const;
    bool operator==(const AllowOffer&) const = default;
};
