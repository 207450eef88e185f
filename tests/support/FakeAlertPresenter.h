#pragma once

#include "platform/AlertPresenter.h"

#include <deque>
#include <functional>
#include <vector>

// Records each alert. With scripted answers queued, each alert is answered
// at once with the next; otherwise it stays pending until answer() is
// called, as a user who has not clicked yet.
class FakeAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert& alert, std::function<void(int button)> reply) override
    {
        shown.push_back(alert);
        if (!script.empty()) {
            const int button = script.front();
            script.pop_front();
            if (reply) reply(button);
            return;
        }
        pending.push_back(std::move(reply));
    }

    // Answers the oldest alert still up; false when none is.
    bool answer(int button)
    {
        if (pending.empty()) return false;
        auto reply = std::move(pending.front());
        pending.erase(pending.begin());
        if (reply) reply(button);
        return true;
    }

    std::vector<Alert> shown;
    std::deque<int> script;
    std::vector<std::function<void(int)>> pending;
};
