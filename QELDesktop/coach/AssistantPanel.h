#pragma once

#include "interventions/DriftOffer.h"

#include <string>

// The floating coach card's window, as the program drives it: whether it is
// open, opening it, and opening a drift card in it. The panel installs the
// coach model's `onDismiss` (closing it) and `pointerIsOverCard`; its hide
// tears the model down. Main thread.
class AssistantPanel {
public:
    virtual ~AssistantPanel() = default;

    virtual bool isOpen() const = 0;
    // The user asked for the card: it opens (or stays) and takes the keyboard.
    virtual void show() = 0;
    // The program opens the card unasked: it leaves the keyboard where it is
    // until the user clicks into the card.
    virtual void showUninvited() = 0;
    // Closes the card and tears the model's conversation down.
    virtual void hide() = 0;
    // Opens the drift card: always when the panel is closed, over a drift
    // card or a card that may rest; otherwise answers false.
    virtual bool announceDrift(DriftOffer offer, std::string label, std::string carrying) = 0;
};
