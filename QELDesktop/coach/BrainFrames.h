#pragma once

#include "coach/BrainStreamEvent.h"

#include <string>
#include <string_view>
#include <vector>

// Cuts a streamed planning reply into frames and reads each one. A frame
// ends at the first blank line made of two line feeds (a carriage return
// before a line feed does not count) and holds one "data:" line with one
// JSON object whose "t" names the event. Bad frames are skipped; the bytes
// after the last separator wait for more. Each byte is searched once, so a
// long frame arriving in small pieces costs one pass.
class BrainFrames {
public:
    // The events of every frame the new bytes complete, in order.
    std::vector<BrainStreamEvent> append(std::string_view bytes);

    // The event one frame's text gives, if any.
    static bool read(std::string_view frame, BrainStreamEvent& event);

    std::size_t pendingBytes() const { return buffer_.size(); }

private:
    std::string buffer_;
    std::size_t scanned_ = 0; // bytes of buffer_ already searched for a separator
};
