#pragma once

#include <string>

// A change the server dropped from a coach turn: the wire name of the act
// ("start_session") and the wire reason code ("not_open", "cap", ...).
struct CoachDrop {
    std::string type;
    std::string reason;
};
