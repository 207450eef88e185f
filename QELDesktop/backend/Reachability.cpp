/*
 * Turns path monitor reports into an online flag on the main queue, calling the listeners only
 * when that flag changes.
 */
#include "backend/Reachability.h"

Reachability::Reachability(PathMonitor& monitor, MainQueue& queue, Backend backend)
    : monitor_(monitor)
    , queue_(queue)
    , backend_(backend)
{
}

void Reachability::start()
{
    if (started_) return;
    started_ = true;
    // The queue outlives every service; the guard drops reports that land
    // after this object is gone.
    monitor_.start([&queue = queue_, update = lifetime_.guard([this](PathMonitor::Status status) { this->update(status); })](PathMonitor::Status status) {
        queue.post([update, status]() mutable { update(status); });
    });
}

void Reachability::update(PathMonitor::Status status)
{
    // A local-only path counts as online only when the backend is on this machine.
    const bool online = status == PathMonitor::Status::satisfied || (status == PathMonitor::Status::localOnly && backend_ == Backend::loopback);
    // A repeated state calls no listener.
    if (online == isOnline_) return;
    isOnline_ = online;
    if (onChange) onChange(online);
    if (online && onReconnect) onReconnect();
}
