#pragma once

#include <QToolBar>
#include <functional>
#include <string>

class QLineEdit;

// The main window's toolbar: the sidebar toggle (when the window has a
// sidebar to toggle) and, only while the History section shows, a search
// field that hands its text over keystroke by keystroke. Main thread.
class ZelkorToolbar final : public QToolBar {
    Q_OBJECT
public:
    static constexpr const char* kSearchName = "zelkor.search";

    struct Actions {
        std::function<void(const std::string&)> search;
        std::function<void()> toggleSidebar; // none: no toggle
    };

    explicit ZelkorToolbar(Actions actions, QWidget* parent = nullptr);

    // Shows or hides the search field; showing it again makes an empty one.
    void setSearchVisible(bool visible);
    bool searchShown() const { return searchShown_; }
    QLineEdit* searchField() const { return field_; }
    // Puts the keyboard focus in the search field, when it shows.
    void focusSearch();

private:
    Actions actions_;
    bool searchShown_ = false;
    QLineEdit* field_ = nullptr;
    QAction* fieldAction_ = nullptr;
};
