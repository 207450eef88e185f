#pragma once

#include "backend/SupabaseClient.h"
#include "history/LedgerData.h"
#include "platform/Signal.h"

#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

class LocaleFormats;
class PanelModel;
class QScrollArea;
class QVBoxLayout;

// One commitment in full, for an inspector column: its status, heading and
// finish line, who watches it, the buttons that act on it by the
// commitment rules, a few facts and its part of the record. It keeps no
// state: it looks the row up by id in the panel model on every change and
// redraws when what it shows changed; with no such row it shows nothing.
// The back button and Escape run `onBack`; Edit runs `onEdit`. Showing it
// loads the record only when none is held. Main thread.
class CommitmentDetail final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PanelModel& model;
        const LocaleFormats& locale;
        std::function<bool()> witnessOn = [] { return false; };
    };

    CommitmentDetail(Deps deps, std::string commitmentId, QString backTitle, std::function<void()> onBack, std::function<void()> onEdit,
        QWidget* parent = nullptr);

    const std::string& commitmentId() const { return id_; }
    // Redraws now when what shows changed.
    void render();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Seen {
        std::optional<SupabaseClient::CommitmentRow> row;
        std::optional<LedgerData> ledger;
        bool loadingLedger = false;
        std::map<std::string, std::string> recaps;
        std::optional<std::string> starting;
        std::optional<std::string> repeating;
        bool sessionLive = false;
        bool witnessOn = false;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const;
    void build(const Seen& now);
    QWidget* headSheet(const SupabaseClient::CommitmentRow& row, QWidget* parent);
    QWidget* aboutSheet(const SupabaseClient::CommitmentRow& row, QWidget* parent);
    QWidget* historySheet(const SupabaseClient::CommitmentRow& row, QWidget* parent);

    Deps deps_;
    std::string id_;
    QString backTitle_;
    std::function<void()> onBack_;
    std::function<void()> onEdit_;
    QScrollArea* scroll_;
    std::optional<Seen> shown_;
    Subscription modelChanged_;
};
