/*
 * Shows the calendar files the hooks report, lets the user add more, and closes through accept()
 * or reject(). The constructor lays out a fixed header, an empty list_ layout and the button row.
 * It then calls render() to draw a placeholder and reload() to ask hooks_.list for files. Every
 * answer from list, and every path picked through choose or the built-in file dialog, arrives in a
 * callback that checks the shared alive_ flag first, so an answer that comes after destruction
 * does nothing. render() never edits rows in place: it swaps the single content widget inside
 * list_ for a new one.
 */
#include "settings/views/CalendarSourcesDialog.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "settings/views/SettingsBlocks.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

using Palette::Color;

CalendarSourcesDialog::CalendarSourcesDialog(Hooks hooks, QWidget* parent)
    : QDialog(parent)
    , hooks_(std::move(hooks))
{
    setObjectName("calendarSources");
    setWindowTitle("Calendars");
    setAccessibleName("Calendars");
    auto* column = SettingsText::sheetColumn(this, 440, 20, 12);
    column->addWidget(new KitLabel("Read your calendars?", Type::Role::cardTitle, Color::text, this));
    auto* why = SettingsText::footnote("Zelkor reads when your meetings start and end, never what they are, from these calendar files on this computer. "
                                       "Times only, and none of it is stored.",
        Color::text3, this);
    column->addWidget(why);
    // list_ gets its parent when it is added to the column below, and it only ever holds the one
    // content widget that render() swaps in.
    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(list_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* add = new PillButton("Add file…", PillButton::Style::ghost, [this] { addFile(); }, this);
    add->setObjectName("calendarSources/add");
    add->setAccessibleName("Add file…");
    buttons->addWidget(add);
    buttons->addStretch(1);
    auto* cancel = new PillButton("Cancel", PillButton::Style::secondary, [this] { reject(); }, this);
    cancel->setObjectName("calendarSources/cancel");
    cancel->setAccessibleName("Cancel");
    buttons->addWidget(cancel);
    auto* allow = new PillButton("Allow", PillButton::Style::primary, [this] { accept(); }, this);
    allow->setObjectName("calendarSources/allow");
    allow->setAccessibleName("Allow");
    buttons->addWidget(allow);
    column->addLayout(buttons);
    // render() runs before reload(), so the first frame shows "Looking for calendars…" because
    // listed_ is still false. If the list hook answers synchronously, as the default one does with
    // an empty vector, reload's render replaces it at once with the empty-state text.
    render();
    reload();
}

// Callbacks test both that the weak pointer still locks and that the flag is true, so a late
// answer is dropped whether the flag was cleared here or its owner is gone.
CalendarSourcesDialog::~CalendarSourcesDialog() { *alive_ = false; }

void CalendarSourcesDialog::reload()
{
    // The capture is a weak_ptr as well as this, so the list hook may call back synchronously or
    // much later without reaching a destroyed dialog.
    hooks_.list([this, alive = std::weak_ptr<bool>(alive_)](std::vector<File> files) {
        const auto flag = alive.lock();
        if (!flag || !*flag) return;
        // The whole list is replaced on each answer, and listed_ never goes back to false, so
        // later renders never show the placeholder again.
        files_ = std::move(files);
        listed_ = true;
        render();
    });
}

void CalendarSourcesDialog::addFile()
{
    // A nullopt path, meaning the user cancelled, is ignored. After add(), reload() asks the list
    // hook again, so the new row's status comes from the hook rather than from the chosen path.
    auto chosen = [this, alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> path) {
        const auto flag = alive.lock();
        if (!flag || !*flag || !path) return;
        hooks_.add(*path);
        reload();
    };
    // When an injected choose hook exists it replaces the Qt dialog entirely.
    if (hooks_.choose) return hooks_.choose(this, std::move(chosen));
    // Shown without a nested event loop.
    auto* dialog = new QFileDialog(this, "Add a calendar file", QDir::homePath(), "Calendars (*.ics)");
    dialog->setFileMode(QFileDialog::ExistingFile);
    // WA_DeleteOnClose frees the file dialog once it closes, whether a file was picked or not.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString& file) { chosen(file.toStdString()); });
    dialog->open();
}

void CalendarSourcesDialog::render()
{
    // Hiding and unparenting take the old rows off screen and out of the layout immediately, while
    // deleteLater defers freeing them to the event loop.
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    auto* content = new QWidget(this);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // There are three cases. Before the first answer only the placeholder shows. After an empty
    // answer only the explanation shows. Otherwise the loop below adds one row per file; for an
    // empty list it runs zero times.
    if (!listed_) {
        rows->addWidget(SettingsText::footnote("Looking for calendars…", Color::text3, content));
    } else if (files_.empty()) {
        auto* none = SettingsText::footnote("No calendar files found. Add an exported .ics file, or keep sessions sized from your own history.",
            Color::text2, content);
        none->setObjectName("calendarSources/none");
        rows->addWidget(none);
    }
    for (const auto& file : files_) {
        auto* line = new QWidget(content);
        auto* across = new QHBoxLayout(line);
        across->setContentsMargins(0, 0, 0, 0);
        across->setSpacing(8);
        auto* path = new KitLabel(QString::fromStdString(file.path), Type::Role::callout, Color::text, line);
        path->setTextFormat(Qt::PlainText);
        // An Ignored horizontal policy lets a long path be cut short instead of widening the
        // dialog; the tooltip keeps the full path.
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        path->setToolTip(QString::fromStdString(file.path));
        across->addWidget(path, 1);
        // An unreadable file shows "Can’t be read" in danger ink whatever named says. A readable,
        // named file shows "Added", and a readable, unnamed one shows "Found".
        across->addWidget(SettingsText::value(file.readable ? (file.named ? "Added" : "Found") : "Can’t be read",
            file.readable ? Color::text3 : Color::dangerInk, line));
        rows->addWidget(line);
    }
    list_->addWidget(content);
    content->show();
    content_ = content;
    // Resizes the dialog to fit the new number of rows.
    adjustSize();
}
