#pragma once

#include "session/SessionChangeHub.h"
#include <string>

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// The workspace launch coordinator and the live workspace controller.
class StandInWorkspaces final : public SessionChangeHub::DynamicWorkspaceController {
public:
    void attachToSession(const std::string&, const std::string&) override {}
    void detachIfUnprepared() override {}
    bool hasActiveWorkspaceSession() const { return false; }
    bool hasKeptForToday() const { return false; }
};
