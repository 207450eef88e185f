#pragma once

#include <QWidget>
#include <functional>

// Hosts one card view and tells its owner when the card's fitting size
// differs from its own by more than half a point: at most once per turn of
// the event loop, however many layout requests the turn brings, after
// that turn's layout is done. Main thread; a check still queued when the
// view goes is skipped.
class CardHostingView final : public QWidget {
    Q_OBJECT
public:
    explicit CardHostingView(QWidget* content, QWidget* parent = nullptr);

    std::function<void(QSize fitting)> onFittingChange;
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);
    bool pending() const { return pending_; }

protected:
    bool event(QEvent* event) override;

private:
    void check();

    QWidget* content_;
    bool pending_ = false;
};
