#pragma once

#include "kit/Palette.h"
#include "records/SessionView.h"

#include <optional>
#include <string>
#include <vector>

// What the Today pane shows for one moment: every text, which sections are
// present and what each button and menu offers. Made by `TodayPane::look`;
// the widgets only draw it, so two equal looks draw the same pane.
struct TodayLook {
    enum class Attention { detectionOff, paused };
    enum class Now { none, live, nextUp, emptyDay };
    enum class Composer { collapsed, signedOut, limit, box };

    struct Heading {
        std::string title;
        std::optional<std::string> subtitle;
        std::optional<std::string> weekLine;
        bool operator==(const Heading&) const = default;
    };
    struct CalendarHint {
        std::string text;
        // None while access was refused: no way to open the calendar
        // sources from here yet.
        std::optional<std::string> button;
        bool buttonEnabled = true;
        bool operator==(const CalendarHint&) const = default;
    };
    struct Strip {
        Attention attention = Attention::paused;
        Palette::Color dot = Palette::Color::overInk;
        std::string headline;
        std::string detail;
        std::string button;
        bool operator==(const Strip&) const = default;
    };
    struct Start {
        std::string title;
        bool enabled = true;
        double opacity = 1.0;
        bool operator==(const Start&) const = default;
    };
    struct MenuItem {
        enum class Action { open, start, focus, up, down, edit, setAside };
        Action action = Action::open;
        std::string title;
        std::string symbol;
        bool enabled = true;
        bool dividerBefore = false;
        bool operator==(const MenuItem&) const = default;
    };
    struct NextUp {
        SessionView::Upcoming entry;
        std::string eyebrow;
        std::optional<std::string> schedule;
        bool inProgressTag = false;
        bool moved = false;
        bool witnessChip = false;
        std::optional<std::string> witnessLine;
        Start start;
        std::optional<std::string> pickTime; // the pill's title, when it shows
        std::optional<std::string> firstSessionLine;
        bool firstSessionLineQuiet = false; // the reassurance, in text3
        std::vector<MenuItem> menu;
        bool operator==(const NextUp&) const = default;
    };
    struct EmptyDay {
        std::string line;
        std::optional<int> illustration; // the planned count it holds
        bool operator==(const EmptyDay&) const = default;
    };
    struct Reveal {
        enum class Kind { session, rhythm, summon, profile };
        Kind kind = Kind::session;
        std::string eyebrow; // the question for a profile ask
        Palette::Color eyebrowInk = Palette::Color::accentInk;
        std::string line;
        std::vector<std::string> options;
        bool operator==(const Reveal&) const = default;
    };
    struct ListRow {
        SessionView::Upcoming entry;
        std::optional<std::string> minutes;
        bool witnessMark = false;
        std::string status; // for the status tag; empty draws none
        bool moved = false;
        std::optional<Start> start;
        std::vector<MenuItem> menu;
        bool operator==(const ListRow&) const = default;
    };
    struct ComposerBand {
        Composer form = Composer::box;
        bool glowing = false;
        std::optional<std::string> placeholder;
        bool operator==(const ComposerBand&) const = default;
    };

    Heading heading;
    std::optional<CalendarHint> calendarHint;
    std::optional<Strip> strip;
    Now now = Now::none;
    std::optional<NextUp> nextUp;
    std::optional<EmptyDay> emptyDay;
    std::optional<Reveal> reveal;
    std::string listEyebrow;
    std::vector<ListRow> list;
    bool phoneInvite = false;
    ComposerBand composer;

    bool operator==(const TodayLook&) const = default;
};
