#pragma once

#include "session/CoachStream.h"

#include <memory>
#include <vector>

// Streams the test plays by hand: each opened stream is kept with its
// request; `emit` delivers an event, and a cancelled stream reports
// unavailable once, as a real one does when its task is cancelled.
class FakeCoachStreams {
public:
    class Stream final : public CoachStream {
    public:
        Stream(HttpRequest request, OnEvent onEvent) : request(std::move(request)), onEvent_(std::move(onEvent)) {}
        void cancel() override
        {
            cancelled = true;
            emit({Event::Kind::unavailable, "cancelled"});
        }
        void emit(const Event& event)
        {
            if (ended_) return;
            if (event.kind == Event::Kind::done || event.kind == Event::Kind::unavailable) ended_ = true;
            onEvent_(event);
        }

        HttpRequest request;
        bool cancelled = false;

    private:
        OnEvent onEvent_;
        bool ended_ = false;
    };

    CoachStream::Open opener()
    {
        return [this](HttpRequest request, CoachStream::OnEvent onEvent) -> std::unique_ptr<CoachStream> {
            auto stream = std::make_unique<Stream>(std::move(request), std::move(onEvent));
            opened.push_back(stream.get());
            return stream;
        };
    }

    // Owned by their requester; valid until it drops them.
    std::vector<Stream*> opened;
};
