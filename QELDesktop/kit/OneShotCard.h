#pragma once

#include "kit/PanelCard.h"
#include "kit/Palette.h"

class KitLabel;
class PillButton;

// The shared frame of the one-shot cards (a reveal, a profile question): a
// translucent panel card holding a column of a small eyebrow, a sentence
// that wraps as far as it needs, and a ghost pill at the leading edge.
class OneShotCard : public PanelCard {
    Q_OBJECT
protected:
    explicit OneShotCard(QWidget* parent);

    KitLabel* addEyebrow(const QString& text, Palette::Color ink);
    KitLabel* addSentence(const QString& text, const QString& name);
    // The pill takes up to `maxWidth` points before the space after it grows.
    void addPill(PillButton* pill, int maxWidth);
};
