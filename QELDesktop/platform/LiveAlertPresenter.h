#pragma once

#include "platform/AlertPresenter.h"

// Alerts as application-modal message boxes opened with open(), never
// exec(): the answer comes from the box's finished signal, so the caller's
// road is not re-entered by a nested loop. The box is brought to the front
// before it shows.
class LiveAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert& alert, std::function<void(int button)> answer) override;
};
