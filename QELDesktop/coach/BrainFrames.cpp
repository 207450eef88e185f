/*
 * Splits streamed server-sent-event bytes into frames ended by a blank line and reads each one as
 * an event. append keeps the unfinished tail in buffer_ between calls and records in scanned_ how
 * far it has searched, so each call rescans only one old byte. read accepts only a data line
 * holding an object with a string t.
 */
#include "coach/BrainFrames.h"

#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

std::vector<BrainStreamEvent> BrainFrames::append(std::string_view bytes)
{
    std::vector<BrainStreamEvent> events;
    buffer_.append(bytes);
    std::size_t start = 0;
    // A separator may straddle the old end: look again from its last byte.
    std::size_t from = scanned_ > 0 ? scanned_ - 1 : 0;
    while (true) {
        const auto end = buffer_.find("\n\n", from);
        if (end == std::string::npos) break;
        BrainStreamEvent event;
        // A frame that fails to read is dropped silently, and the scan still moves past it.
        if (read(std::string_view(buffer_).substr(start, end - start), event)) events.push_back(std::move(event));
        start = end + 2;
        from = start;
    }
    // Only the unfinished tail stays: "data:a\n\ndata:b" leaves "data:b", and scanned_ of 6 makes
    // the next search start at its last byte.
    buffer_.erase(0, start);
    scanned_ = buffer_.size();
    return events;
}

bool BrainFrames::read(std::string_view frame, BrainStreamEvent& event)
{
    // A frame that is not valid UTF-8 is dropped whole.
    if (!Utf8Text::isValid(frame)) return false;
    const auto text = Utf8Text::trimmed(frame);
    if (text.rfind("data:", 0) != 0) return false; // comments, event names, empty frames
    const auto body = Utf8Text::trimmedBlanks(std::string_view(text).substr(5));
    const auto object = json::parse(body, nullptr, false);
    if (!object.is_object()) return false;
    const auto kind = object.find("t");
    if (kind == object.end() || !kind->is_string()) return false;
    const auto& t = kind->get_ref<const std::string&>();
    const auto value = object.find("v");
    const bool textValue = value != object.end() && value->is_string();

    using Kind = BrainStreamEvent::Kind;
    if (t == "say" || t == "thinking" || t == "ask") {
        // Say, thinking and ask need a string v; without one the frame is ignored.
        if (!textValue) return false;
        event.kind = t == "say" ? Kind::say : t == "thinking" ? Kind::thinking : Kind::ask;
        event.text = value->get<std::string>();
        return true;
    }
    if (t == "options") {
        if (value == object.end() || !value->is_array()) return false;
        std::vector<std::string> options;
        for (const auto& item : *value) {
            // One non-string option rejects the whole event.
            if (!item.is_string()) return false;
            options.push_back(item.get<std::string>());
        }
        event.kind = Kind::options;
        event.options = std::move(options);
        return true;
    }
    if (t == "done") {
        // Done carries the whole reply: the frame's object without t, serialized back into the
        // event's text.
        auto reply = object;
        reply.erase("t");
        event.kind = Kind::done;
        event.text = reply.dump();
        return true;
    }
    if (t == "error") {
        event.kind = Kind::unavailable;
        // An error with no string v gets the text "stream_error".
        event.text = textValue ? value->get<std::string>() : "stream_error";
        return true;
    }
    // Any other t yields no event.
    return false;
}
