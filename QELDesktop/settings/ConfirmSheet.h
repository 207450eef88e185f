#pragma once

#include <functional>
#include <string>

class AlertPresenter;

// The one confirmation before a destructive step: an alert whose message
// is `title` and informative text `message`, with `confirm` first and
// "Cancel" second. `answer` runs later on the main queue, true exactly
// when the first button ended the alert; nothing waits in a nested loop.
// Main thread.
void confirmSheet(AlertPresenter& alerts, const std::string& title, const std::string& message, const std::string& confirm, bool destructive,
    std::function<void(bool confirmed)> answer);
