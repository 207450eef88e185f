#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class KitLabel;

// The help sheet: the four beats of the loop, the main menu's shortcuts in
// a two-column grid, "Send feedback" by mail and its failure note, "Done".
// Escape and Return close it through `dismiss`. Main thread.
class HelpCard final : public QWidget {
    Q_OBJECT
public:
    struct Shortcut {
        std::string title;
        std::string keys;
    };
    struct Deps {
        std::string version; // the application's short version, or "–"
        std::vector<Shortcut> shortcuts;
        // The feedback mail link for a version; none when it cannot be made.
        std::function<std::optional<std::string>(const std::string& version)> feedbackLink;
        // Opens a link with the desktop's default application; false when
        // nothing could open it.
        std::function<bool(const std::string& url)> openUrl;
        std::string supportAddress;
        std::function<void()> dismiss;
    };

    explicit HelpCard(Deps deps, QWidget* parent = nullptr);
    const std::optional<std::string>& note() const { return note_; }
    void feedback();
    // The failure sentence, naming the support address.
    static std::string feedbackFailed(const std::string& supportAddress);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Deps deps_;
    std::optional<std::string> note_;
    KitLabel* noteLine_;
};
