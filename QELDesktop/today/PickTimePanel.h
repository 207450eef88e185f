#pragma once

#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <QWidget>
#include <functional>
#include <optional>

class LocaleFormats;
class PillButton;
class QTimeEdit;
class QVBoxLayout;

// The guided first session's "when will you start?" panel: "In an hour",
// "Later today", a time picker over the rest of today (never past 23:30)
// and the line saying Zelkor asks once then. It only offers a time: the
// owner's `choose` saves it, shows `busy` (the panel dims to 0.6 and takes
// no clicks) and an error sentence. The offer is computed from `now` when
// the panel is made. Main thread.
class PickTimePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 290;

    struct Offer {
        std::optional<WallTime> inAnHour;
        std::optional<WallTime> laterToday;
        std::optional<WallTime> rangeFrom;
        std::optional<WallTime> rangeTo;
        bool operator==(const Offer&) const = default;
    };
    static Offer offer(WallTime now, ZoneDay::Zone zone);

    PickTimePanel(WallTime now, ZoneDay::Zone zone, const LocaleFormats& locale, std::function<void(WallTime)> choose, QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setError(const std::optional<std::string>& error);
    bool choosing() const { return choosing_; }
    // The picker's value as a time of the panel's day.
    WallTime custom() const;
    QTimeEdit* picker() const { return picker_; }

private:
    void openPicker();
    QString clockText(WallTime time) const;

    WallTime now_;
    ZoneDay::Zone zone_;
    const LocaleFormats& locale_;
    std::function<void(WallTime)> choose_;
    Offer offer_;
    bool choosing_ = false;
    QVBoxLayout* options_ = nullptr;
    QWidget* chooseRow_ = nullptr;
    QTimeEdit* picker_ = nullptr;
    QWidget* errorLine_ = nullptr;
};
