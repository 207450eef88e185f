#pragma once

#include "panel/InsightsPaneLook.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class PillButton;
class QVBoxLayout;

// The Insights pane's reports group: the skeleton card while the reports
// are written, else the one change to try with its three answers, the
// weekly and the monthly report, each when present, 12 points apart. It
// draws what it is given and sends an answer through `respond`. Main
// thread.
class InsightsReports final : public QWidget {
    Q_OBJECT
public:
    struct Shown {
        InsightsPaneLook::Reports reports = InsightsPaneLook::Reports::none;
        std::optional<InsightsPaneLook::Suggestion> suggestion;
        std::optional<InsightsPaneLook::Weekly> weekly;
        std::optional<InsightsPaneLook::Monthly> monthly;
        bool operator==(const Shown&) const = default;
    };
    using Respond = std::function<void(const std::string& insightId, const std::string& response)>;

    explicit InsightsReports(Respond respond, QWidget* parent = nullptr);

    void setShown(Shown shown);
    PillButton* answer(const char* title) const;

private:
    QWidget* skeleton();
    QWidget* suggestionSheet(const InsightsPaneLook::Suggestion& suggestion);
    QWidget* weeklySheet(const InsightsPaneLook::Weekly& weekly);
    QWidget* monthlySheet(const InsightsPaneLook::Monthly& monthly);

    Respond respond_;
    QVBoxLayout* column_;
    std::optional<Shown> shown_;
};
