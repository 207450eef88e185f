#pragma once

#include "backend/SupabaseClient.h"
#include "panel/CommitmentEditValues.h"

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>

class KitLabel;
class PillButton;
class QBoxLayout;
class QPlainTextEdit;
class QWidget;

// The sheet in which one open commitment is edited: its seven texts, Save,
// Cancel and a two-press Delete. It only edits text: the host presents it
// window-modal with `open()`, passes the collected values on, and feeds the
// outcome back through `setSaving` and `setErrorLine`; the sheet never
// closes itself. Plain Return saves when Save is enabled, Shift+Return
// breaks the line, Escape cancels unless a save is in flight. The witness
// field is hidden without the witness switch, but its value is still sent.
// Main thread.
class CommitmentEditSheet final : public QDialog {
    Q_OBJECT
public:
    using Values = CommitmentEditValues::Values;

    struct Hooks {
        std::function<void(const Values&)> onSave;
        std::function<void()> onDelete;
        std::function<void()> onCancel;
    };

    static constexpr int kWidth = 420;
    static constexpr int kHeight = 520;

    // The row's seven values, each empty when missing.
    static Values fields(const SupabaseClient::CommitmentRow& row) { return CommitmentEditValues::fields(row); }

    CommitmentEditSheet(std::string commitmentId, const Values& values, bool deletable, bool witnessOn, Hooks hooks, QWidget* parent = nullptr);

    const std::string& commitmentId() const { return commitmentId_; }
    void setSaving(bool saving);
    void setErrorLine(const std::optional<std::string>& line);

    // The seven current values, exactly as typed.
    Values collected() const;
    bool valid() const;
    bool confirmingDelete() const { return confirmingDelete_; }
    bool saveEnabled() const;
    QPlainTextEdit* field(const char* key) const;
    PillButton* deleteButton() const { return delete_; }

    // Save when enabled; Delete's press: arms, then deletes; Cancel unless saving.
    void save();
    void pressDelete();
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeField(const char* key, const char* title, int minLines, int maxLines, bool optional, const char* placeholder,
        const std::string& value, QWidget* parent);
    void fitField(QPlainTextEdit* edit);
    void refresh();

    std::string commitmentId_;
    bool deletable_;
    bool witnessOn_;
    Hooks hooks_;
    bool saving_ = false;
    bool confirmingDelete_ = false;
    std::optional<std::string> errorLine_;
    std::map<std::string, QPlainTextEdit*> fields_;
    std::map<QPlainTextEdit*, std::pair<int, int>> lineRanges_;
    std::string hiddenWitness_;
    KitLabel* witnessNote_ = nullptr;
    KitLabel* error_ = nullptr;
    KitLabel* invalidHint_ = nullptr;
    KitLabel* footnote_ = nullptr;
    PillButton* save_ = nullptr;
    PillButton* cancel_ = nullptr;
    PillButton* delete_ = nullptr;
    QWidget* spinner_ = nullptr;
};
