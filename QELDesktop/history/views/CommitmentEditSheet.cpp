/*
 * Builds a fixed-size, window-modal dialog for editing a commitment's text fields, with Save,
 * Cancel and, when allowed, a two-step Delete. makeField creates each labelled field, records it
 * in fields_ and its line range in lineRanges_, and ties its text changes to fitField and refresh.
 * collected reads the fields back into a Values map, and valid and saveEnabled derive from it.
 * refresh sets the buttons, busy bar, error line, hint, footnote and witness note from the current
 * state. The buttons call the host's hooks, and the host reports back through setSaving and
 * setErrorLine; Return saves and Escape cancels both from the dialog and inside a field.
 */
#include "history/views/CommitmentEditSheet.h"

#include "history/views/HistoryViewParts.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "platform/Utf8Text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {


constexpr const char* kEditSheetWitnessPlaceholder = "e.g. Maya";
// Shown under the fields whenever the collected values fail CommitmentEditValues::valid.
constexpr const char* kEditSheetInvalidHint = "A protected session needs a finish line. Fill in Done when and At least.";
constexpr const char* kEditSheetRemovalNote = "This removes the commitment. Sessions you already finished stay in your record.";
constexpr const char* kEditSheetRunningNote = "A session is running on this one. Finish it first.";

// A field's box: the card colour, a hairline round it, radius 4, with the
// text 10 points inside. The text itself draws on no background.
class EditFieldFrame final : public QWidget {
public:
    explicit EditFieldFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1-pixel hairline falls on pixel centres and is not clipped
        // at the widget's edge.
        const auto shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
        painter.fillPath(shape, KitStyle::color(Palette::Color::card, this));
        painter.setPen(QPen(KitStyle::color(Palette::Color::hair, this), 1));
        painter.drawPath(shape);
    }
};

// A borderless, transparent plain-text edit with no document margin, so the frame around it
// supplies box and padding; Tab moves focus instead of typing a tab.
class EditFieldBox final : public QPlainTextEdit {
public:
    explicit EditFieldBox(QWidget* parent) : QPlainTextEdit(parent)
    {
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
        document()->setDocumentMargin(0);
    }

protected:
    // Font and colours are taken for the field's place in the window, once
    // it has one, and again when the look or text size changes.
    bool event(QEvent* event) override
    {
        const auto type = event->type();
        if (type == QEvent::Polish || type == QEvent::ParentChange || type == QEvent::Show || type == KitStyle::lookChangedEvent()) restyle();
        return QPlainTextEdit::event(event);
    }

private:
    void restyle()
    {
        const QFont f = KitStyle::font(Type::Role::body, this);
        // Font and palette are set only when they differ, so repeated Polish and Show events
        // change nothing once styled.
        if (font() != f) setFont(f);
        QPalette colours = palette();
        colours.setColor(QPalette::Text, KitStyle::color(Palette::Color::text, this));
        colours.setColor(QPalette::PlaceholderText, KitStyle::color(Palette::Color::text4, this));
        if (colours != palette()) setPalette(colours);
    }
};

} // namespace

CommitmentEditSheet::CommitmentEditSheet(std::string commitmentId, const Values& values, bool deletable, bool witnessOn, Hooks hooks, QWidget* parent)
    : QDialog(parent)
    , commitmentId_(std::move(commitmentId))
    , deletable_(deletable)
    , witnessOn_(witnessOn)
    , hooks_(std::move(hooks))
{
    setObjectName("commitmentEditSheet");
    setWindowTitle(tr("Edit commitment"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    // Keys missing from values give an empty field.
    const auto value = [&](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* title = HistoryViewParts::sized("Edit commitment", 17, Type::Weight::bold, Palette::Color::text, this, false);
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameStyle(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 2, 0);
    stack->setSpacing(12);
    // Each call gives key, title, line range, optional mark, placeholder and starting text; for
    // example, the result grows from 1 to 2 lines, while How long stays at 1.
    stack->addWidget(makeField(CommitmentEditValues::kOutcome, "The result", 1, 2, false, nullptr, value(CommitmentEditValues::kOutcome), body));
    stack->addWidget(makeField(CommitmentEditValues::kDod, "Done when", 1, 3, false, nullptr, value(CommitmentEditValues::kDod), body));
    stack->addWidget(makeField(CommitmentEditValues::kMinimum, "At least", 1, 3, false, nullptr, value(CommitmentEditValues::kMinimum), body));
    stack->addWidget(makeField(CommitmentEditValues::kFirst, "First move", 1, 2, true, nullptr, value(CommitmentEditValues::kFirst), body));
    stack->addWidget(makeField(CommitmentEditValues::kMinutes, "How long", 1, 1, true, nullptr, value(CommitmentEditValues::kMinutes), body));
    auto* workspace = new QWidget(body);
    auto* workspaceStack = new QVBoxLayout(workspace);
    workspaceStack->setContentsMargins(0, 0, 0, 0);
    workspaceStack->setSpacing(4);
    workspaceStack->addWidget(makeField(CommitmentEditValues::kRelevant, "Workspace", 1, 2, true, "e.g. reddit.com, Figma, github.com", value(CommitmentEditValues::kRelevant), workspace));
    workspaceStack->addWidget(
        HistoryViewParts::sized("Time here counts as the work, and Zelkor won\u2019t flag it during the session.", 12, Type::Weight::regular, Palette::Color::text3, workspace));
    stack->addWidget(workspace);
    // With witnessing off, the witness field is not built, and its starting value is kept in
    // hiddenWitness_ so collected returns it unchanged.
    if (witnessOn_) {
        auto* witness = new QWidget(body);
        auto* witnessStack = new QVBoxLayout(witness);
        witnessStack->setContentsMargins(0, 0, 0, 0);
        witnessStack->setSpacing(4);
        witnessStack->addWidget(makeField(CommitmentEditValues::kWitness, "Put someone on it", 1, 1, true, kEditSheetWitnessPlaceholder, value(CommitmentEditValues::kWitness), witness));
        witnessNote_ = HistoryViewParts::sized("", 12, Type::Weight::regular, Palette::Color::text3, witness);
        witnessStack->addWidget(witnessNote_);
        stack->addWidget(witness);
    } else {
        hiddenWitness_ = value(CommitmentEditValues::kWitness);
    }
    stack->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget turned it on
    column->addWidget(scroll, 1);

    // Empty here; refresh fills it and shows it only while an error line is set.
    error_ = HistoryViewParts::sized("", 11, Type::Weight::semibold, Palette::Color::dangerInk, this);
    column->addWidget(error_);
    invalidHint_ = HistoryViewParts::sized(kEditSheetInvalidHint, 12, Type::Weight::regular, Palette::Color::text3, this);
    column->addWidget(invalidHint_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    save_ = new PillButton(tr("Save"), PillButton::Style::primary, [this] { save(); }, this);
    save_->setObjectName("save");
    save_->setMaximumWidth(120);
    buttons->addWidget(save_);
    cancel_ = new PillButton(tr("Cancel"), PillButton::Style::ghost, [this] { cancel(); }, this);
    cancel_->setObjectName("cancel");
    cancel_->setMaximumWidth(110);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    // A range of 0 to 0 gives a busy bar; refresh shows it only while saving.
    auto* spinner = new QProgressBar(this);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(KitStyle::scaled(16, this), KitStyle::scaled(16, this));
    spinner_ = spinner;
    buttons->addWidget(spinner_);
    if (deletable_) {
        delete_ = new PillButton(tr("Delete"), PillButton::Style::ghost, [this] { pressDelete(); }, this);
        delete_->setObjectName("delete");
        delete_->setMaximumWidth(110);
        buttons->addWidget(delete_);
    }
    column->addLayout(buttons);
    footnote_ = HistoryViewParts::sized("", 12, Type::Weight::regular, Palette::Color::text3, this);
    column->addWidget(footnote_);
    // refresh reads save_, cancel_, spinner_, error_, invalidHint_ and footnote_, so it can run
    // only after all of them are built.
    refresh();
}

QWidget* CommitmentEditSheet::makeField(const char* key, const char* title, int minLines, int maxLines, bool optional, const char* placeholder,
    const std::string& value, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* labels = new QHBoxLayout;
    labels->setSpacing(6);
    labels->addWidget(HistoryViewParts::sized(title, 12, Type::Weight::semibold, Palette::Color::text3, box, false));
    if (optional) labels->addWidget(HistoryViewParts::sized("optional", 12, Type::Weight::regular, Palette::Color::text4, box, false));
    labels->addStretch(1);
    stack->addLayout(labels);
    auto* frame = new EditFieldFrame(box);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(10, 10, 10, 10);
    auto* edit = new EditFieldBox(frame);
    inside->addWidget(edit);
    edit->setObjectName(key);
    edit->setAccessibleName(QString::fromLatin1(title));
    if (placeholder) edit->setPlaceholderText(QString::fromUtf8(placeholder));
    // The starting text is set before the textChanged connection below, so no refresh fires while
    // the buttons do not exist yet.
    edit->setPlainText(QString::fromStdString(value));
    // The sheet filters the field's keys, so Return and Escape reach eventFilter before the field
    // sees them.
    edit->installEventFilter(this);
    fields_[key] = edit;
    lineRanges_[edit] = {minLines, maxLines};
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        fitField(edit);
        refresh();
    });
    fitField(edit);
    stack->addWidget(frame);
    return box;
}

// The field grows with its text, one line at a time, within its range.
void CommitmentEditSheet::fitField(QPlainTextEdit* edit)
{
    const auto [minLines, maxLines] = lineRanges_[edit];
    int lines = 0;
    // Counts laid-out lines over all blocks, with a block that has no layout or no lines yet
    // counting as 1, then clamps to the range. For example, three blocks with one wrapped to two
    // lines give 4, clamped to 3 for a 1–3 field, so the height is 3 line spacings plus 4.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    lines = std::clamp(lines, minLines, maxLines);
    const int lineHeight = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(lines * lineHeight + 4);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CommitmentEditSheet::Values CommitmentEditSheet::collected() const
{
    Values values;
    for (const char* key : CommitmentEditValues::kKeys) {
        const auto found = fields_.find(key);
        // Every key in kKeys appears in the result, as an empty string when no field was built for
        // it.
        values[key] = found != fields_.end() ? found->second->toPlainText().toStdString() : std::string();
    }
    // The hidden witness value goes back untouched.
    if (!witnessOn_) values[CommitmentEditValues::kWitness] = hiddenWitness_;
    return values;
}

bool CommitmentEditSheet::valid() const
{
    return CommitmentEditValues::valid(collected());
}

bool CommitmentEditSheet::saveEnabled() const
{
    return valid() && !saving_;
}

QPlainTextEdit* CommitmentEditSheet::field(const char* key) const
{
    const auto found = fields_.find(key);
    return found == fields_.end() ? nullptr : found->second;
}

void CommitmentEditSheet::setSaving(bool saving)
{
    // Unchanged values return early, so callers can repeat them without a redraw.
    if (saving_ == saving) return;
    saving_ = saving;
    refresh();
}

void CommitmentEditSheet::setErrorLine(const std::optional<std::string>& line)
{
    if (errorLine_ == line) return;
    errorLine_ = line;
    refresh();
}

void CommitmentEditSheet::save()
{
    // Does nothing while invalid, while saving or with no onSave hook; the hook receives the
    // collected values.
    if (!saveEnabled() || !hooks_.onSave) return;
    hooks_.onSave(collected());
}

void CommitmentEditSheet::pressDelete()
{
    if (!deletable_ || saving_) return;
    // The first press only arms the confirmation, renaming the button Delete for good and showing
    // the removal note; a second press calls onDelete. Presses are ignored while saving.
    if (!confirmingDelete_) {
        confirmingDelete_ = true;
        refresh();
        return;
    }
    if (hooks_.onDelete) hooks_.onDelete();
}

void CommitmentEditSheet::cancel()
{
    // Cancel is ignored while a save is in progress.
    if (saving_) return;
    if (hooks_.onCancel) hooks_.onCancel();
}

void CommitmentEditSheet::refresh()
{
    const bool isValid = valid();
    save_->setEnabled(isValid && !saving_);
    cancel_->setEnabled(!saving_);
    spinner_->setVisible(saving_);
    error_->setVisible(errorLine_.has_value());
    error_->setText(QString::fromStdString(errorLine_.value_or("")));
    invalidHint_->setVisible(!isValid);
    if (delete_) {
        delete_->setEnabled(!saving_);
        delete_->setText(confirmingDelete_ ? tr("Delete for good") : tr("Delete"));
        delete_->setAccessibleName(delete_->text());
        delete_->setMaximumWidth(confirmingDelete_ ? 140 : 110);
    }
    // A sheet that cannot delete always shows the running note; otherwise the removal note shows
    // only while confirming, and there is no footnote the rest of the time.
    const char* note = !deletable_ ? kEditSheetRunningNote : confirmingDelete_ ? kEditSheetRemovalNote : nullptr;
    footnote_->setVisible(note != nullptr);
    footnote_->setText(note ? QString::fromUtf8(note) : QString());
    if (witnessNote_) {
        // The witness field exists whenever witnessNote_ does, as both are made in the same
        // branch; a name of only blanks counts as empty.
        const auto name = Utf8Text::trimmedBlanks(field(CommitmentEditValues::kWitness)->toPlainText().toStdString());
        witnessNote_->setText(name.empty() ? tr("They find out whether you kept it. That is the stake.")
                                           : tr("Named, but not invited yet. They find out nothing until you send the link."));
    }
}

bool CommitmentEditSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter both count, Enter being the keypad key.
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (returnKey) {
            // Shift+Return breaks the line; plain Return is the default action.
            if (key->modifiers() & Qt::ShiftModifier) {
                if (auto* edit = qobject_cast<QPlainTextEdit*>(watched)) {
                    const auto [minLines, maxLines] = lineRanges_[edit];
                    // Single-line fields swallow Shift+Return without inserting anything.
                    if (maxLines > 1) edit->insertPlainText(QStringLiteral("\n"));
                }
                return true;
            }
            save();
            // Consuming the key keeps the field from inserting a line break on plain Return.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CommitmentEditSheet::keyPressEvent(QKeyEvent* event)
{
    // The same keys for focus outside the fields; Shift+Return here falls through to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        save();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's close button and its own Escape handling go through reject, so neither hides the
// sheet; both become cancel, which does nothing while saving.
void CommitmentEditSheet::reject()
{
    // Closing the sheet is the host's: a close request is a Cancel.
    cancel();
}

void CommitmentEditSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The caret lands in the result once the sheet is on screen.
    QTimer::singleShot(0, this, [this] {
        if (auto* first = field(CommitmentEditValues::kOutcome)) {
            first->setFocus(Qt::OtherFocusReason);
            // Moving to End puts the caret after any existing text.
            first->moveCursor(QTextCursor::End);
        }
    });
}

void CommitmentEditSheet::paintEvent(QPaintEvent*)
{
    // Fills the whole dialog with the bg colour, under the fields' own card frames.
    QPainter(this).fillRect(rect(), KitStyle::color(Palette::Color::bg, this));
}
