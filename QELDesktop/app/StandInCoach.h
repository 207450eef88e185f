#pragma once

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// The coach.
class StandInCoach {
public:
    void summon() {}
};
