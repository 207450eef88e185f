#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

// Where the desktop has no calendar permission of its own, this asks: it
// lists the calendar files the program would read (times only), lets the
// user add one ("Add file…"), and ends with "Allow" (accepted) or
// "Cancel". Late listings touch no closed dialog. Main thread.
class CalendarSourcesDialog final : public QDialog {
    Q_OBJECT
public:
    struct File {
        std::string path;
        bool readable = false;
        bool named = false;
    };
    struct Hooks {
        std::function<void(std::function<void(std::vector<File>)>)> list = [](auto done) { done({}); };
        std::function<void(const std::string& path)> add = [](const std::string&) {};
        // Asks the user for a file; none when cancelled.
        std::function<void(QWidget* parent, std::function<void(std::optional<std::string>)>)> choose;
    };

    explicit CalendarSourcesDialog(Hooks hooks, QWidget* parent = nullptr);
    ~CalendarSourcesDialog() override;
    const std::vector<File>& files() const { return files_; }
    void reload();
    void addFile();

private:
    void render();

    Hooks hooks_;
    std::vector<File> files_;
    bool listed_ = false;
    QVBoxLayout* list_;
    QWidget* content_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
