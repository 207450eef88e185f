#pragma once

#include "session/SessionController.h"
#include "session/SessionReader.h"

#include <string>
#include <vector>

// The reader and the controller joined as the application joins them: one
// token for both, the controller's writes shown at once in the reader's view
// and taken back when they fail; updates counted and errors kept for the test.
inline void wireReaderAndController(SessionReader& reader, SessionController& controller, const std::string& accessToken, int& updates,
    std::vector<std::string>& errors)
{
    auto provider = [accessToken](auto answer) { answer(accessToken); };
    reader.tokenProvider = provider;
    reader.onUpdate = [&updates] { ++updates; };
    controller.tokenProvider = provider;
    controller.onWillAuthor = [&reader](const std::string& id, const std::string& state) { reader.applyOptimistic(id, state); };
    controller.onAuthored = [&reader](const std::string& id, const std::string& state) { reader.applyOptimistic(id, state); };
    controller.onFailed = [&reader](const std::string& id) { reader.revertOptimistic(id); };
    controller.onError = [&errors](const std::string& message) { errors.push_back(message); };
}
