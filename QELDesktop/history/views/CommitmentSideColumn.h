#pragma once

#include "history/views/CommitmentDetail.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

// The inspector column beside a list of commitments (300 points at least,
// 320 ideally, 380 at most): it holds the detail of the opened commitment
// with the back title "Close", and is empty while the id names no loaded
// row. Hidden while nothing is opened. Main thread.
class CommitmentSideColumn final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 300;
    static constexpr int kIdealWidth = 320;
    static constexpr int kMaxWidth = 380;

    CommitmentSideColumn(CommitmentDetail::Deps deps, std::function<void()> onClose, std::function<void(const std::string&)> onEdit,
        QWidget* parent = nullptr);

    void setOpened(const std::optional<std::string>& id);
    CommitmentDetail* detail() const { return detail_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommitmentDetail::Deps deps_;
    std::function<void()> onClose_;
    std::function<void(const std::string&)> onEdit_;
    CommitmentDetail* detail_ = nullptr;
};
