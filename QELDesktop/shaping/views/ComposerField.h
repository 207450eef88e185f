#pragma once

#include <QPlainTextEdit>
#include <functional>

// The shaping composer's text field: plain text that wraps at the field's
// width and grows with it from one line to four, then scrolls (with the
// caret and the wheel; no bar takes width from the lines). Return
// (with any modifier) submits and never breaks the line; Tab moves on.
// Main thread.
class ComposerField final : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 4;

    // The lines the field shows for text laid out on `wrapped` lines.
    static int linesShown(int wrapped);

    explicit ComposerField(std::function<void()> submit, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // Replaces the text, the cursor at its end.
    void setText(const QString& text);
    // The lines the text takes at the present width, and those shown.
    int wrappedLines() const;
    int lines() const { return linesShown(wrappedLines()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int heightFor(int lines) const;
    void grow();

    std::function<void()> submit_;
};
