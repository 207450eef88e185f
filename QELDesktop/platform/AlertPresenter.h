#pragma once

#include <functional>
#include <string>
#include <vector>

// A plain alert: message, informative text and buttons in order, the first
// the default. The last button of two or more is the one Escape chooses.
struct Alert {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
    bool destructive = false;  // the first button destroys something
};

// Shows alerts without a nested event loop: present() returns at once and
// the answer (the index of the button that ended the alert) arrives later on
// the main queue, so nothing re-enters the caller while it waits. Main
// thread.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void present(const Alert& alert, std::function<void(int button)> answer) = 0;
};
