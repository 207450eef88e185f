#pragma once

#include "panel/StartSheetHooks.h"
#include "workspace/views/WorkspaceRowIcon.h"

#include <functional>

struct AppSeams;
class QWidget;

// The session start sheet: the application icons its rows and the
// workspace editor in it draw (kept for the program's life), and the maker
// the dashboard's sheet host calls with a preflight's hooks. The sheet's
// state is kept with the hooks, so a sheet made again for a new text size
// or look keeps what the user did. Main thread.
class StartSheetWiring {
public:
    explicit StartSheetWiring(AppSeams& seams);
    StartSheetWiring(const StartSheetWiring&) = delete;
    StartSheetWiring& operator=(const StartSheetWiring&) = delete;

    // Asked only while this unit lives: the window that calls it is the
    // panel unit's, made after this one and gone before it.
    std::function<QWidget*(StartSheetHooks)> maker();

    WorkspaceIcons& icons() { return icons_; }

private:
    AppSeams& seams_;
    WorkspaceIcons icons_;
};
