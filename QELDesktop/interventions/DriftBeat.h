#pragma once

#include "interventions/DriftOffer.h"
#include "judgement/AlwaysAllow.h"

#include <optional>
#include <vector>

// The drift card's live state while the coach surface shows it. The coach
// model starts one for each catch and moves it as the user answers; the
// card renders it. Beats compare field by field, so a changed beat is a
// changed card.
struct DriftBeat {
    DriftOffer offer;
    bool talking = false; // the card waits for the user's words
    bool confirming = false; // the offer's confirm step replaces its first screen
    bool answered = false; // answered for good: no choices remain
    std::optional<DriftChoice::Kind> answeredKind;
    std::optional<AlwaysAllow::Offer> always; // shown after the answer

    // The answers the card shows now.
    std::vector<DriftChoice> choices() const;

    bool operator==(const DriftBeat&) const = default;
};
