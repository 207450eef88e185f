#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// A small floating panel beside an anchor, on the standard card surface,
// below the anchor (its arrow edge is the anchor's bottom edge) and kept on
// the anchor's screen. A closing popover takes the pointer and keyboard
// (`Qt::Popup`): a click outside or Escape closes it. A non-grabbing one
// floats without taking the focus and closes only when told or when its
// anchor goes. `onClosed` runs once per showing, however it closed.
// Main thread; owned by the anchor's window.
class Popover final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { closing, nonGrabbing };

    Popover(Kind kind, QWidget* content, QWidget* anchor);
    ~Popover() override;

    Kind kind() const { return kind_; }
    QWidget* content() const { return content_; }
    void present();
    void dismiss();
    bool showing() const { return isVisible(); }

    std::function<void()> onClosed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Kind kind_;
    QWidget* content_;
    QPointer<QWidget> anchor_;
};
