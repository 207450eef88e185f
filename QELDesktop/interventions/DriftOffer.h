#pragma once

#include "judgement/CatchClass.h"
#include "records/DualUse.h"

#include <optional>
#include <string>
#include <vector>

// One answer button of the drift card.
struct DriftChoice {
    // The user's answer. It travels only inside the process, from the card
    // through the coach's actions to the drift monitor; it has no stored form.
    enum class Kind { back, need, talk, reject, breakTime, forWork, forWorkSite };

    Kind kind = Kind::back;
    std::string label;

    bool operator==(const DriftChoice&) const = default;
};

// The drift card's content: every word on it and the answers it offers,
// decided from the facts the drift monitor gathers. Pure value code.
struct DriftOffer {
    // On a website, whether a for-work answer covers the one video or page
    // in front rather than the whole site.
    enum class PageScope { video, page };

    // The second step, shown when the user keeps a sure catch open.
    struct Confirm {
        std::string title;
        std::string body;
        std::vector<DriftChoice> choices;

        bool operator==(const Confirm&) const = default;
    };

    // What the drift monitor knows of the catch.
    struct Facts {
        int level = 0; // 0 for the first card of the episode, 1 or more for a repeat
        std::string label; // the caught application or site as shown
        std::string intent; // the session's intent
        int minutes = 0; // whole minutes since the drift began
        bool allowedBefore = false; // vouched for on this commitment before
        bool talked = false; // already talking to the card about this drift
        Ladder::CatchClass kind = Ladder::CatchClass::inferred;
        std::string handle; // the short name of the session's work; may be empty
        bool isSite = false;
        std::optional<PageScope> page;
        std::optional<std::string> dualSite; // the dual-use site key of the caught host
        std::optional<DualUse::Page> dualPage;
    };

    std::string title;
    std::string body;
    std::vector<DriftChoice> choices; // two or three, in display order
    bool firm = false; // a repeat card
    std::string intent; // trimmed
    std::string handle; // trimmed; may be empty
    Ladder::CatchClass kind = Ladder::CatchClass::inferred;
    std::optional<Confirm> confirm; // exactly for sure catches
    std::optional<PageScope> page; // websites only

    // The same facts always give the same offer.
    static DriftOffer make(const Facts& facts);

    bool operator==(const DriftOffer&) const = default;
};
