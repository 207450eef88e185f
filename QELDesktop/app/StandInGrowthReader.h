#pragma once

#include <optional>
#include <string>

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// The growth reader.
class StandInGrowthReader {
public:
    void start() {}
    void stop() {}
    void refresh() {}
    double seedFrom(const std::optional<std::string>&) const { return 0; }
};
