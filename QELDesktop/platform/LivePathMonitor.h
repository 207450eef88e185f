#pragma once

#include "platform/PathMonitor.h"

#include <QObject>

// The path as the system's network information backend (NetworkManager or
// the GLib one) sees it. Without a backend nothing is ever reported, so
// the program counts itself online. Main thread.
class LivePathMonitor final : public PathMonitor {
public:
    void start(std::function<void(Status)> onUpdate) override;

private:
    QObject context_; // disconnects the backend's signal with this object
};
