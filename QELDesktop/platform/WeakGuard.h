#pragma once

#include <functional>
#include <memory>
#include <utility>

// Wraps a callback so that it does nothing once its owner is gone. The
// owner is held weakly: a late completion never keeps it alive.
template <typename Owner, typename Fn>
auto weakGuard(const std::shared_ptr<Owner>& owner, Fn fn)
{
    return [weak = std::weak_ptr<Owner>(owner), fn = std::move(fn)](auto&&... args) mutable {
        if (auto strong = weak.lock()) {
            fn(*strong, std::forward<decltype(args)>(args)...);
        }
    };
}

// For objects not owned by a shared_ptr: the owner keeps a LifetimeToken as
// its last member, and callbacks check it before touching the owner.
class LifetimeToken {
public:
    LifetimeToken() : alive_(std::make_shared<bool>(true)) {}
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;
    ~LifetimeToken() { *alive_ = false; }

    template <typename Fn>
    auto guard(Fn fn) const
    {
        return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](auto&&... args) mutable {
            auto flag = alive.lock();
            if (flag && *flag) {
                fn(std::forward<decltype(args)>(args)...);
            }
        };
    }

private:
    std::shared_ptr<bool> alive_;
};
