/*
 * Builds the menu bar as MenuModel data, and the shortcut table, from two sets of callbacks. act
 * and keyed append an item and set its key; an empty callback turns the item into a greyed info
 * row. numbered fixes which sections get digit keys, and both menus and shortcuts count those from
 * one.
 */
#include "app/MainMenu.h"

namespace MainMenu {

namespace {

using Section = PanelModel::Section;

// Calls the callback as it is when the item is chosen.
std::function<void()> call(const std::function<void()>& fn)
{
    // The lambda holds its own copy of fn, so the item does not depend on the Actions or Standard
    // struct outliving the menu. An empty copy makes the call do nothing.
    return [fn] {
        if (fn) fn();
    };
}

// An item whose action is not there (its page does not exist yet) is
// shown greyed out: never a row that does nothing when chosen.
MenuModel& act(MenuModel& menu, std::string title, std::string symbol, const std::function<void()>& fn)
{
    menu.action(std::move(title), std::move(symbol), call(fn));
    // An empty callback makes an info item with no run closure, which is the greyed form; the
    // closure stored just before is dropped.
    if (!fn) {
        menu.last().kind = MenuModel::Item::Kind::info;
        menu.last().run = nullptr;
    }
    return menu;
}

// Changes only the most recently appended item, so it must follow the act or action call it keys.
// Modifiers default to command alone.
MenuModel::Item& keyed(MenuModel& menu, std::string key, unsigned modifiers = MenuModel::command)
{
    auto& item = menu.last();
    item.key = std::move(key);
    item.modifiers = modifiers;
    return item;
}

} // namespace

std::vector<Section> numbered(bool dayDump)
{
    // The order here sets the digit keys: with dayDump on, Brain dump is 2 and History 3; with it
    // off, History is 2.
    if (dayDump) return {Section::today, Section::dump, Section::history, Section::insights};
    return {Section::today, Section::history, Section::insights};
}

std::string sectionName(Section section)
{
    switch (section) {
    case Section::today: return "Today";
    case Section::dump: return "Brain dump";
    case Section::history: return "History";
    case Section::insights: return "Insights";
    case Section::settings: return "Settings";
    }
    // Reached only for a value outside the five listed cases, such as one made by a cast.
    return "Today";
}

std::string sectionSymbol(Section section)
{
    switch (section) {
    case Section::today: return "sun.max";
    case Section::dump: return "tray.full";
    case Section::history: return "clock.arrow.circlepath";
    case Section::insights: return "chart.bar";
    case Section::settings: return "gearshape";
    }
    return {};
}

std::vector<Shortcut> shortcuts(bool dayDump)
{
    std::vector<Shortcut> rows;
    int n = 0;
    for (auto section : numbered(dayDump)) {
        const auto name = sectionName(section);
        // n is pre-incremented, so the first section gets "⌘1". The first and third fields both
        // carry the section name.
        rows.push_back({name, "\u2318" + std::to_string(++n), name});
    }
    rows.push_back({"Settings", "\u2318,", "Settings\u2026"});
    rows.push_back({"New commitment", "\u2318N", "New Commitment"});
    rows.push_back({"Search history", "\u2318F", "Find"});
    rows.push_back({"Refresh", "\u2318R", "Refresh"});
    rows.push_back({"Show or hide the sidebar", "\u2318/", "Toggle Sidebar"});
    return rows;
}

std::vector<MenuModel> menus(const Actions& a, const Standard& s, bool dayDump)
{
    std::vector<MenuModel> out;

    MenuModel app;
    app.title = "Zelkor";
    act(app, "About Zelkor", "info.circle", s.about).separator();
    act(app, "Settings\u2026", "gearshape", a.openSettings);
    keyed(app, ",");
    act(app.separator(), "Hide Zelkor", "", s.hide);
    keyed(app, "h");
    act(app.separator(), "Quit Zelkor", "power", s.quit);
    keyed(app, "q");
    out.push_back(std::move(app));

    MenuModel file;
    file.title = "File";
    // Runs two callbacks in order, opening the window first and then announcing; either may be
    // empty. The item is greyed only when newCommitment is missing, not when openWindow is.
    file.action("New Commitment", "plus.circle", [open = a.openWindow, announce = a.newCommitment] {
        if (open) open();
        if (announce) announce();
    });
    if (!a.newCommitment) file.last().kind = MenuModel::Item::Kind::info;
    keyed(file, "n");
    act(file.separator(), "Open Zelkor Window", "macwindow", a.openWindow);
    keyed(file, "0");
    act(file.separator(), "Close", "xmark", s.close);
    keyed(file, "w");
    out.push_back(std::move(file));

    MenuModel edit;
    edit.title = "Edit";
    act(edit, "Undo", "", s.undo);
    keyed(edit, "z");
    act(edit, "Redo", "", s.redo);
    keyed(edit, "z", MenuModel::command | MenuModel::shift);
    act(edit.separator(), "Cut", "", s.cut);
    keyed(edit, "x");
    act(edit, "Copy", "", s.copy);
    keyed(edit, "c");
    act(edit, "Paste", "", s.paste);
    keyed(edit, "v");
    act(edit, "Delete", "", s.remove);
    act(edit, "Select All", "", s.selectAll);
    keyed(edit, "a");
    act(edit.separator(), "Find", "magnifyingglass", a.find);
    keyed(edit, "f");
    out.push_back(std::move(edit));

    MenuModel view;
    view.title = "View";
    int n = 0;
    // Same order and counting as shortcuts, so the View menu's digit keys match the table's "⌘1"…
    // rows.
    for (auto section : numbered(dayDump)) {
        // The item keeps the section it names: a list that changes after
        // the menu was built cannot send it elsewhere.
        view.action(sectionName(section), sectionSymbol(section), [show = a.showSection, section] {
            if (show) show(section);
        });
        if (!a.showSection) view.last().kind = MenuModel::Item::Kind::info;
        keyed(view, std::to_string(++n));
    }
    act(view.separator(), "Refresh", "arrow.clockwise", a.refresh);
    keyed(view, "r");
    // The sidebar toggle is added twice, both running the same callback: a visible item on "/" and
    // a hidden one on command+control+S. This gives the action a second key without a second
    // visible row.
    act(view.separator(), "Toggle Sidebar", "sidebar.leading", s.toggleSidebar);
    keyed(view, "/");
    act(view, "Toggle Sidebar", "sidebar.leading", s.toggleSidebar);
    keyed(view, "s", MenuModel::command | MenuModel::control).hidden = true;
    act(view, "Enter Full Screen", "arrow.up.left.and.arrow.down.right", s.fullScreen);
    keyed(view, "f", MenuModel::command | MenuModel::control);
    out.push_back(std::move(view));

    MenuModel window;
    window.title = "Window";
    act(window, "Minimize", "minus", s.minimize);
    keyed(window, "m");
    act(window, "Zoom", "arrow.up.left.and.arrow.down.right.square", s.zoom);
    act(window.separator(), "Bring All to Front", "", s.bringAllToFront);
    out.push_back(std::move(window));

    MenuModel help;
    help.title = "Help";
    act(help, "Zelkor Help", "questionmark.circle", a.openHelp);
    keyed(help, "?");
    out.push_back(std::move(help));
    return out;
}

} // namespace MainMenu
