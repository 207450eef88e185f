#pragma once

#include <QLineEdit>
#include <functional>

// The one-line text fields of the workspace views, in the kit's text and
// colours at 12 points times the text size. Return is the field's own (it
// calls `onSubmit` and goes no further, so it never reaches a sheet's
// default button); Escape goes to `onEscape` when one is given, else on to
// the enclosing view. `onFocusLost` hears a loss of keyboard focus to
// another place in the window, not a switch of windows or a menu opening.
// Callbacks may rebuild the view that holds the field. Main thread.
class WorkspaceField final : public QLineEdit {
    Q_OBJECT
public:
    // `pane`: a plain field; `rounded`: a bordered one; `inlineAdd`: the
    // proposal card's padded field with an accent edge.
    enum class Look { pane, rounded, inlineAdd };

    WorkspaceField(const QString& placeholder, Look look, QWidget* parent = nullptr);

    std::function<void()> onSubmit;
    std::function<void()> onEscape;
    std::function<void()> onFocusLost;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    Look look_;
};
