/*
 * Picks the card's current answers: none once answered, the confirm step's answers while
 * confirming and a confirm exists, and otherwise the offer's answers without the talk answer while
 * talking.
 */
#include "interventions/DriftBeat.h"

#include <algorithm>

std::vector<DriftChoice> DriftBeat::choices() const
{
    if (answered) return {};
    if (confirming && offer.confirm) return offer.confirm->choices;
    auto shown = offer.choices;
    if (talking) std::erase_if(shown, [](const DriftChoice& c) { return c.kind == DriftChoice::Kind::talk; });
    return shown;
}
