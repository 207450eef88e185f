/*
 * Maps the network backend's reachability to a path status and reports each known status to
 * onUpdate.
 */
#include "platform/LivePathMonitor.h"

#include <QNetworkInformation>
#include <optional>

namespace {

// An unknown reachability says nothing, so it changes nothing.
std::optional<PathMonitor::Status> statusOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
        return PathMonitor::Status::satisfied;
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return PathMonitor::Status::localOnly;
    case QNetworkInformation::Reachability::Disconnected:
        return PathMonitor::Status::unsatisfied;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

void LivePathMonitor::start(std::function<void(Status)> onUpdate)
{
    // Without a backend that reports reachability, start returns and onUpdate is never called.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return;
    auto report = [onUpdate = std::move(onUpdate)](QNetworkInformation::Reachability reachability) {
        if (auto status = statusOf(reachability)) onUpdate(*status);
    };
    // With context_ as the receiver, the connection ends when this object goes.
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, &context_, report);
    // The current reachability is reported once now, so the first status does not wait for a
    // change.
    report(information->reachability());
}
