#pragma once

#include <QAbstractButton>
#include <functional>
#include <optional>
#include <string>

class CloseOutPlate;

// One outcome of the close-out's list: its icon, its label, the session's
// minimum under "Real progress", and the "Zelkor’s read" badge when the
// program's read suggests it. The whole plate takes the click; there is no
// hover effect. The row under the keyboard cursor is checked, which
// assistive technology reads as selected. Main thread.
class CloseOutOutcomeRow final : public QAbstractButton {
    Q_OBJECT
public:
    CloseOutOutcomeRow(const std::string& key, const std::string& icon, bool selected, bool suggested, const std::optional<std::string>& minimum,
        std::function<void()> click, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CloseOutPlate* plate_;
};
