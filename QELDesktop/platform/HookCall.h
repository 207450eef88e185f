#pragma once

#include <utility>

namespace HookCall {

// Calls a hook that may be unset (an empty std::function); an unset hook is
// a no-op, as the services' optional hooks want.
template <typename Fn, typename... Args>
void call(const Fn& hook, Args&&... args)
{
    if (hook) hook(std::forward<Args>(args)...);
}

} // namespace HookCall
