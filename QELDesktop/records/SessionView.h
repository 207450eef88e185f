#pragma once

#include "platform/Clock.h"
#include "records/Move.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What every part of the program knows of the user's sessions at one
// moment: the live one, the commitments that can be started next and the
// sessions that ended recently. Built by the session reader from the
// backend's rows and replaced whole on every read; never stored or sent.
// Equality compares every field in declaration order, so readers can tell
// whether anything changed.
struct SessionView {
    // One pause of the live session.
    struct PauseSpan {
        WallTime at;
        std::optional<WallTime> resumedAt; // absent while the pause is open
        std::optional<std::string> reason;

        bool operator==(const PauseSpan&) const = default;
    };

    // The live session.
    struct Active {
        std::string sessionId;
        std::string commitmentId;
        std::string outcome; // outcome statement, else title, else "your commitment"
        std::optional<std::string> title;
        std::optional<std::string> definitionOfDone;
        std::optional<std::string> firstAction;
        std::optional<std::string> witness;
        bool requireEvidence = false;
        std::string mode;  // as the backend names it; "guard" or "contract" from here
        std::string state; // as the backend names it
        std::optional<WallTime> actualStart;
        std::optional<WallTime> plannedEnd;
        std::optional<WallTime> plannedStart;
        bool overridden = false;
        std::vector<std::string> expectedApps;
        std::vector<std::string> expectedSites;
        std::vector<PauseSpan> pauses; // in the backend's order
        std::optional<std::string> minimumProgress;
        std::vector<std::string> likelyBlockers;
        std::vector<std::string> knownDistractions;
        std::optional<std::int64_t> plannedMinutes;
        std::optional<std::string> rightNow; // the last of priorMoves
        std::vector<std::string> priorMoves;
        std::vector<Move> moves;
        double stuckMs = 0;
        std::optional<WallTime> stuckAt;

        // Paused by state, or by a pause that has not been resumed: the
        // server may lag behind the pause list or the other way round.
        bool isPaused() const;

        bool operator==(const Active&) const = default;
    };

    // An open commitment that can be started next.
    struct Upcoming {
        std::string commitmentId;
        std::string title;         // outcome statement, else title, else "Commitment"
        std::string mode = "guard";
        std::optional<std::string> plannedAt; // "HH:MM" as the backend stores it
        std::optional<std::string> dod;
        std::optional<std::string> firstAction;
        std::optional<std::string> witness;
        std::optional<std::int64_t> plannedMinutes;
        std::optional<std::string> status;

        bool operator==(const Upcoming&) const = default;
    };

    // A session that ended; identified by `id` in lists.
    struct Recent {
        std::string id;
        std::string title;   // the commitment's title, else "Commitment"
        std::string outcome; // the recorded outcome, else the final state

        bool operator==(const Recent&) const = default;
    };

    // The session states in which a live session is protected.
    struct Shield {
        Shield() = delete;
        static const std::set<std::string>& enforcingStates();
    };

    std::optional<Active> active;
    std::vector<Upcoming> upcoming; // at most three, in day-plan order
    std::vector<Recent> recent;     // at most four, newest first

    bool operator==(const SessionView&) const = default;
};
