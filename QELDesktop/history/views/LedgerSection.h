#pragma once

#include "history/LedgerData.h"
#include "history/LedgerOutcomeFilter.h"
#include "platform/Signal.h"

#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

class LocaleFormats;
class PanelModel;
class QVBoxLayout;

// The record under the History pane's open rows: "THE RECORD" with its
// outcome chips, then one card per day of the last two weeks (or a
// spinner, "Nothing matches that." or the empty text with its
// illustration). A click on a row reveals its recap, then opens its
// commitment; its context menu offers opening and putting back. It keeps
// one piece of state, the outcome filter, and redraws when what it shows
// changed. Main thread.
class LedgerSection final : public QWidget {
    Q_OBJECT
public:
    LedgerSection(PanelModel& model, const LocaleFormats& locale, std::function<void(const std::string&)> onOpen, QWidget* parent = nullptr);

    // The pane's search (trimmed, lower-cased) and how many open rows it
    // lists above.
    void setInputs(std::string query, int openAbove);
    LedgerOutcomeFilter outcomeFilter() const { return filter_; }
    void setOutcomeFilter(LedgerOutcomeFilter filter);
    void render();

private:
    struct Seen {
        std::optional<LedgerData> ledger;
        bool loading = false;
        std::map<std::string, std::string> recaps;
        bool sessionLive = false;
        std::string query;
        int openAbove = 0;
        LedgerOutcomeFilter filter = LedgerOutcomeFilter::all;
        std::size_t commitmentsHash = 0;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const;
    void build();
    QWidget* dayCard(const LedgerData::Day& day, QWidget* parent);
    QWidget* entryRow(const LedgerData::Entry& entry, QWidget* parent);

    PanelModel& model_;
    const LocaleFormats& locale_;
    std::function<void(const std::string&)> onOpen_;
    std::string query_;
    int openAbove_ = 0;
    LedgerOutcomeFilter filter_ = LedgerOutcomeFilter::all;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    std::optional<Seen> shown_;
    Subscription modelChanged_;
};
