#pragma once

#include <QAbstractButton>
#include <QImage>
#include <functional>
#include <optional>

class Avatar;

// The footer's last row: the avatar at 26 points, the account line in
// semibold `callout` on one line (shortened in the middle), and a chevron,
// padded 16 by 8; the whole padded rectangle opens the profile. The line is
// plain text. Main thread.
class SidebarAccountRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kAvatarSize = 26;

    SidebarAccountRow(std::function<void()> action, QWidget* parent = nullptr);

    void setAccount(const QString& line, const QString& monogram, std::optional<QImage> picture);
    bool showsPicture() const;
    // The line as drawn at the current width.
    QString shownLine() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineLeft() const;
    int lineRight() const;

    std::function<void()> action_;
    Avatar* avatar_ = nullptr;
    QString monogram_;
};
