#pragma once

#include "kit/Palette.h"
#include "kit/Type.h"

#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class KitLabel;

// A line that reads like text and becomes an editor on a click: a small
// caption and a value. Return or a click elsewhere saves, Escape throws
// the edit away. The value belongs to the caller: the line shows whatever
// it is given and reports a new text through `onCommit` (trimmed, only
// when it differs from the value, at most once per edit); without
// `onCommit` it is read-only. Main thread; the only deferred step is the
// focus request when editing begins, posted to the event loop and dropped
// with the widget. `onCommit` may run inside the line's own key handling,
// so a caller that removes the line there does it with `deleteLater`.
class EditableLine final : public QWidget {
    Q_OBJECT
public:
    using Commit = std::function<void(const QString& text)>;

    struct Fields {
        QString label;       // empty: no caption column
        QString value;
        QString placeholder; // shown dimmed for an empty value
        bool required = false;
        Type::Role role = Type::Role::body;
        Palette::Color color = Palette::Color::text;
        Commit onCommit;     // none: read-only
        bool changed = false;
    };

    explicit EditableLine(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    void setValue(const QString& value);
    void setOnCommit(Commit onCommit);
    void setChanged(bool changed);

    bool editable() const { return static_cast<bool>(fields_.onCommit); }
    bool editing() const { return editing_; }
    QString draft() const;
    bool hovering() const { return hovering_; }
    // Whether the danger outline shows: a required line with an empty value.
    bool flagsMissingValue() const { return fields_.required && fields_.value.isEmpty(); }
    // The text the line reads aloud: caption, a full stop and the value
    // (or the placeholder for an empty value).
    QString spokenText() const;
    QFont valueFont() const;
    QPlainTextEdit* editor() const;

    void begin();
    void commit();
    void cancel();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    class Field;

    void showMode();
    void restyle();
    void fitEditor();
    int displayHeight(int width) const;
    double valueWidth(int width) const;

    Fields fields_;
    bool editing_ = false;
    bool hovering_ = false;
    int editorHeight_ = 0;
    double hoverLevel_ = 0; // eases towards 1 while hovering
    QVariantAnimation hoverAnimation_;
    QWidget* editorBox_;
    KitLabel* editorCaption_;
    Field* field_;
};
