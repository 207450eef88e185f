/*
 * Moves the camera toward its target with a damped spring. Scale, dx and dy are each stepped on
 * their own in sub-steps of at most 1/240 s. A step longer than a second, or a camera that has
 * come to rest, snaps straight to the target with zero velocity.
 */
#include "demo/CameraSpring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kCameraSpringStep = 1.0 / 240;
constexpr double kCameraSpringRest = 1e-3;

void cameraSpringAxis(double& value, double& velocity, double target, double dt)
{
    // The angular frequency from the response time: 2π / 0.55 ≈ 11.4 per second.
    constexpr double omega = 2 * std::numbers::pi / CameraSpring::kResponse;
    const double force = -omega * omega * (value - target) - 2 * CameraSpring::kDamping * omega * velocity;
    // Velocity is updated first, and the position then moves with the new velocity.
    velocity += force * dt;
    value += velocity * dt;
}

} // namespace

void CameraSpring::settle(CameraFrame frame)
{
    current_ = target_ = frame;
    velocity_ = {0, 0, 0};
}

void CameraSpring::step(double seconds)
{
    if (!(seconds > 0)) return;
    // Beyond a second the spring has long settled.
    if (seconds > 1) return settle(target_);
    for (double left = seconds; left > 0; left -= kCameraSpringStep) {
        // The last sub-step is shortened, so 1/60 s runs as four steps of 1/240 s.
        const double dt = std::min(left, kCameraSpringStep);
        cameraSpringAxis(current_.scale, velocity_.scale, target_.scale, dt);
        cameraSpringAxis(current_.dx, velocity_.dx, target_.dx, dt);
        cameraSpringAxis(current_.dy, velocity_.dy, target_.dy, dt);
    }
    if (atRest()) settle(target_);
}

bool CameraSpring::atRest() const
{
    // At rest means scale is within 1e-5 and dx and dy are within 0.1 of the target, with all
    // three velocities small.
    return std::abs(current_.scale - target_.scale) < kCameraSpringRest * 1e-2 && std::abs(current_.dx - target_.dx) < kCameraSpringRest * 100
        && std::abs(current_.dy - target_.dy) < kCameraSpringRest * 100 && std::abs(velocity_.dx) < 0.1 && std::abs(velocity_.dy) < 0.1
        && std::abs(velocity_.scale) < 1e-3;
}
