#include "app/MainMenu.h"

namespace MainMenu {

namespace {

using Section = PanelModel::Section;

// Calls the callback as it is when the item is chosen.
std::function<void()> call(const std::function<void()>& fn)
{
    return [fn] {
        if (fn) fn();
    };
}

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
    app.action("About Zelkor", "info.circle", call(s.about)).separator();
    app.action("Settings\u2026", "gearshape", call(a.openSettings));
    keyed(app, ",");
    app.separator().action("Hide Zelkor", "", call(s.hide));
    keyed(app, "h");
    app.separator().action("Quit Zelkor", "power", call(s.quit));
    keyed(app, "q");
    out.push_back(std::move(app));

    MenuModel file;
    file.title = "File";
    file.action("New Commitment", "plus.circle", [open = a.openWindow, announce = a.newCommitment] {
        if (open) open();
        if (announce) announce();
    });
    keyed(file, "n");
    file.separator().action("Open Zelkor Window", "macwindow", call(a.openWindow));
    keyed(file, "0");
    file.separator().action("Close", "xmark", call(s.close));
    keyed(file, "w");
    out.push_back(std::move(file));

    MenuModel edit;
    edit.title = "Edit";
    edit.action("Undo", "", call(s.undo));
    keyed(edit, "z");
    edit.action("Redo", "", call(s.redo));
    keyed(edit, "z", MenuModel::command | MenuModel::shift);
    edit.separator().action("Cut", "", call(s.cut));
    keyed(edit, "x");
    edit.action("Copy", "", call(s.copy));
    keyed(edit, "c");
    edit.action("Paste", "", call(s.paste));
    keyed(edit, "v");
    edit.action("Delete", "", call(s.remove));
    edit.action("Select All", "", call(s.selectAll));
    keyed(edit, "a");
    edit.separator().action("Find", "magnifyingglass", call(a.find));
    keyed(edit, "f");
    out.push_back(std::move(edit));

    MenuModel view;
    view.title = "View";
    int n = 0;
    for (auto section : numbered(dayDump)) {
        // The item keeps the section it names: a list that changes after
        // the menu was built cannot send it elsewhere.
        view.action(sectionName(section), sectionSymbol(section), [show = a.showSection, section] {
            if (show) show(section);
        });
        keyed(view, std::to_string(++n));
    }
    view.separator().action("Refresh", "arrow.clockwise", call(a.refresh));
    keyed(view, "r");
    view.separator().action("Toggle Sidebar", "sidebar.leading", call(s.toggleSidebar));
    keyed(view, "/");
    view.action("Toggle Sidebar", "sidebar.leading", call(s.toggleSidebar));
    keyed(view, "s", MenuModel::command | MenuModel::control).hidden = true;
    view.action("Enter Full Screen", "arrow.up.left.and.arrow.down.right", call(s.fullScreen));
    keyed(view, "f", MenuModel::command | MenuModel::control);
    out.push_back(std::move(view));

    MenuModel window;
    window.title = "Window";
    window.action("Minimize", "minus", call(s.minimize));
    keyed(window, "m");
    window.action("Zoom", "arrow.up.left.and.arrow.down.right.square", call(s.zoom));
    window.separator().action("Bring All to Front", "", call(s.bringAllToFront));
    out.push_back(std::move(window));

    MenuModel help;
    help.title = "Help";
    help.action("Zelkor Help", "questionmark.circle", call(a.openHelp));
    keyed(help, "?");
    out.push_back(std::move(help));
    return out;
}

} // namespace MainMenu
