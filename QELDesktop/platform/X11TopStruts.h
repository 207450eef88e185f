#pragma once

#include "platform/TopBand.h"

#include <cstdint>
#include <optional>
#include <vector>

class X11Desktop;

// The top panels on an X11 desktop: the top struts of DOCK windows
// (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) that the window manager
// honours (checked against _NET_WORKAREA). One round trip for the root's
// facts and one for every dock's properties, all requests sent first. On
// the thread that uses the connection.
class X11TopStruts {
public:
    explicit X11TopStruts(X11Desktop& desktop);

    std::vector<TopStrut> read();
    // The process of `window` as it names itself (_NET_WM_PID).
    std::optional<std::int32_t> claimedPid(std::uint32_t window);

private:
    X11Desktop& desktop_;
    std::uint32_t strutPartial_ = 0;
    std::uint32_t strut_ = 0;
    std::uint32_t workArea_ = 0;
    std::uint32_t currentDesktop_ = 0;
    std::uint32_t windowType_ = 0;
    std::uint32_t typeDock_ = 0;
    std::uint32_t wmPid_ = 0;
};
