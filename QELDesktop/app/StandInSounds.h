#pragma once

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// The sound switch.
class StandInSounds {
public:
    bool enabled = true;
};
