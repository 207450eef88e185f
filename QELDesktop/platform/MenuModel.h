#pragma once

#include <functional>
#include <string>
#include <vector>

// A menu as plain data: what the program shows, in order, with the closure
// each actionable item runs. Built by the engine, drawn by the view layer,
// which treats every title as plain text. Nothing here holds a widget, so a
// whole menu can be compared and checked in a test.
struct MenuModel {
    // The modifiers of a key equivalent, by the names the menus use; the
    // view shows Command as Ctrl and Option as Alt.
    enum Modifier : unsigned { none = 0, command = 1, option = 2, shift = 4, control = 8 };

    struct Item {
        enum class Kind { action, info, header, separator, submenu };

        Kind kind = Kind::action;
        std::string title;
        std::string symbol;        // the symbol's name, empty for none
        std::string key;           // the key equivalent, empty for none
        unsigned modifiers = none; // with `key`
        bool secondary = false;    // drawn in the quieter style
        bool checked = false;
        bool hidden = false;       // keeps its shortcut, shows no row
        std::string trailing;      // quieter text after the title (a gesture's glyphs)
        std::function<void()> run; // actionable items only
        std::vector<Item> children; // a submenu's items

        bool enabled() const { return kind == Kind::action || kind == Kind::submenu; }
    };

    std::string title;
    std::vector<Item> items;

    MenuModel& action(std::string title, std::string symbol, std::function<void()> run)
    {
        Item item;
        item.title = std::move(title);
        item.symbol = std::move(symbol);
        item.run = std::move(run);
        items.push_back(std::move(item));
        return *this;
    }
    MenuModel& info(std::string title, bool secondary = false)
    {
        Item item;
        item.kind = Item::Kind::info;
        item.title = std::move(title);
        item.secondary = secondary;
        items.push_back(std::move(item));
        return *this;
    }
    MenuModel& header(std::string title)
    {
        Item item;
        item.kind = Item::Kind::header;
        item.title = std::move(title);
        items.push_back(std::move(item));
        return *this;
    }
    MenuModel& separator()
    {
        Item item;
        item.kind = Item::Kind::separator;
        items.push_back(std::move(item));
        return *this;
    }
    // The last item added, to set its key or state.
    Item& last() { return items.back(); }

    // The titles in order, a separator as "-" (for tests and logs).
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item.kind == Item::Kind::separator ? "-" : item.title);
        return out;
    }
    // The first item of that title, or none.
    const Item* find(const std::string& wanted) const
    {
        for (const auto& item : items)
            if (item.title == wanted) return &item;
        return nullptr;
    }
};
