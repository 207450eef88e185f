#pragma once

#include "kit/OneShotCard.h"
#include "kit/Palette.h"

#include <functional>

class PillButton;

// One sentence after a first: a small eyebrow, the line, and a "Got it"
// pill that runs `dismiss`. The card never hides itself; the caller removes
// it.
class RevealCard final : public OneShotCard {
    Q_OBJECT
public:
    RevealCard(const QString& eyebrow, Palette::Color eyebrowTint, const QString& line, std::function<void()> dismiss,
               QWidget* parent = nullptr);

    PillButton* gotIt() const { return gotIt_; }

private:
    PillButton* gotIt_;
};
