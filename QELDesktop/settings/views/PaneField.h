#pragma once

#include <QLineEdit>
#include <functional>

// A settings field: one plain line on a rounded card-coloured ground,
// system face 13 scaled. Typing only changes the text; Return runs
// `onSubmit` and is consumed there, so no dialog's default button fires.
// `edited` hears every change of the text. Main thread.
class PaneField final : public QLineEdit {
    Q_OBJECT
public:
    PaneField(const QString& placeholder, std::function<void(const QString&)> edited, std::function<void()> onSubmit, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void restyle();

    std::function<void()> onSubmit_;
};
