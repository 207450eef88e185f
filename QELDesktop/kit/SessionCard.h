#pragma once

#include <QWidget>

class QVBoxLayout;

// The dark card of the live session. It is drawn with the palette's dark
// values whatever the window's look, and everything inside it reads
// `onSessionPlate` as true and takes its on-plate colours. It fills the
// width offered; content is added to `body()`, padded 14 points.
class SessionCard final : public QWidget {
    Q_OBJECT
public:
    explicit SessionCard(QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* body_;
};
