#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// A wiring unit's weak guard, its last member: the callbacks it wraps run
// only while the unit lives, and once it is gone do nothing, or answer
// their type's empty value. A callback that must answer something else
// checks `alive()` itself. Main thread.
class UnitGuard {
public:
    UnitGuard() = default;
    UnitGuard(const UnitGuard&) = delete;
    UnitGuard& operator=(const UnitGuard&) = delete;

    template <typename Fn>
    auto operator()(Fn body) const
    {
        return [alive = alive(), body = std::move(body)](auto&&... args) {
            using Answer = decltype(body(std::forward<decltype(args)>(args)...));
            if constexpr (std::is_void_v<Answer>) {
                if (!alive.expired()) body(std::forward<decltype(args)>(args)...);
            } else {
                return alive.expired() ? Answer{} : body(std::forward<decltype(args)>(args)...);
            }
        };
    }

    // Expires when the unit is destroyed.
    std::weak_ptr<const bool> alive() const { return alive_; }

private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
