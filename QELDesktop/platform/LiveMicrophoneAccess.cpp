/*
 * Access follows the listed audio inputs; a request is answered with a reading taken at once and
 * delivered later through the queue.
 */
#include "platform/LiveMicrophoneAccess.h"

#include <QMediaDevices>

bool LiveMicrophoneAccess::granted() const { return !QMediaDevices::audioInputs().isEmpty(); }

void LiveMicrophoneAccess::requestAccess(std::function<void(bool granted)> done)
{
    queue_.post([done = std::move(done), answer = granted()] { done(answer); });
}
