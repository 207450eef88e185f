#pragma once

#include "panel/PanelModel.h"
#include "platform/MenuModel.h"

#include <functional>
#include <string>
#include <vector>

// The window's menu bar as data, and the table of keyboard shortcuts the
// help card lists. Built once when the window is made; each item's closure
// runs one callback. The View menu's items each open the section they
// name, whatever the numbered list holds when they are clicked.
namespace MainMenu {

inline constexpr const char* kNewCommitment = "zelkor.newCommitment";

// The program's own commands, filled by the application delegate.
struct Actions {
    std::function<void()> openWindow;
    std::function<void()> openSettings;
    std::function<void(PanelModel::Section)> showSection;
    std::function<void()> refresh;
    std::function<void()> openHelp;
    std::function<void()> find;
    // What "New Commitment" announces after bringing up the window.
    std::function<void()> newCommitment;
};

// The standard commands, filled by the window that shows the menu bar: the
// focused text field's editing, and the window's own controls.
struct Standard {
    std::function<void()> about;
    std::function<void()> hide;
    std::function<void()> quit;
    std::function<void()> close;
    std::function<void()> undo, redo, cut, copy, paste, remove, selectAll;
    std::function<void()> toggleSidebar;
    std::function<void()> fullScreen;
    std::function<void()> minimize;
    std::function<void()> zoom;
    std::function<void()> bringAllToFront;
};

struct Shortcut {
    std::string title;
    std::string keys;
    std::string menuTitle;
    bool operator==(const Shortcut&) const = default;
};

// The sections the View menu and ⌘1… number, in order: Brain dump only
// with the day-dump switch on; never Settings.
std::vector<PanelModel::Section> numbered(bool dayDump);
std::string sectionName(PanelModel::Section section);
std::string sectionSymbol(PanelModel::Section section);

// One row per numbered section ("⌘1" …), then Settings, New commitment,
// Search history, Refresh and the sidebar toggle.
std::vector<Shortcut> shortcuts(bool dayDump);

// The six menus in order: Zelkor, File, Edit, View, Window, Help.
std::vector<MenuModel> menus(const Actions& actions, const Standard& standard, bool dayDump);

} // namespace MainMenu
