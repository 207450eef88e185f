#pragma once

#include "kit/OneShotCard.h"

#include <functional>
#include <string>
#include <vector>

class PillButton;

// One profile question with its answer chips and a "Skip" pill. A chip
// runs `answer` with its text; Skip runs `skip`. The card never hides
// itself.
class ProfileAskCard final : public OneShotCard {
    Q_OBJECT
public:
    ProfileAskCard(const QString& question, const std::vector<std::string>& options,
                   std::function<void(const std::string&)> answer, std::function<void()> skip, QWidget* parent = nullptr);

    PillButton* skipButton() const { return skip_; }

private:
    PillButton* skip_;
};
