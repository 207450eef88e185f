#pragma once

#include "backend/SupabaseClient.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

// What the coach remembers, in a window-modal sheet over the coach pane:
// a spinner while loading, the items with a forget button each, or the
// empty text; "Done" and Escape close it. It keeps no state of its own:
// the pane renders it. Main thread.
class MemorySheet final : public QDialog {
    Q_OBJECT
public:
    MemorySheet(std::function<void(const std::string& memoryId)> forget, QWidget* parent);
    void render(bool loading, const std::vector<SupabaseClient::MemoryRow>& memories, const std::optional<std::string>& note);

private:
    std::function<void(const std::string&)> forget_;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
};
