/*
 * Builds the window-modal memory sheet and redraws its body on each render call. The constructor
 * lays out a fixed title, an empty body layout and a Done row, and render swaps a single content
 * widget into that body. The content is one of three states, chosen in order: a busy bar while
 * loading, a scrolling list of memories with a forget button on each, or an explanatory empty
 * text. An optional note in the danger colour follows any of them. A forget button only reports
 * its memory id through the callback; the sheet removes nothing itself, and a shorter list appears
 * only through another render call.
 */
#include "settings/views/MemorySheet.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "kit/Symbol.h"
#include "settings/views/SettingsBlocks.h"
#include "settings/views/SettingsLook.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Palette::Color;

MemorySheet::MemorySheet(std::function<void(const std::string&)> forget, QWidget* parent)
    : QDialog(parent)
    , forget_(std::move(forget))
{
    setObjectName("memorySheet");
    setWindowModality(Qt::WindowModal);
    setAccessibleName("What your coach knows");
    auto* column = SettingsText::sheetColumn(this, 380, 20, 12);
    column->addWidget(new KitLabel("What your coach knows", Type::Role::cardTitle, Color::text, this));
    // body_ holds nothing until render runs, and it is the only slot whose content changes, so the
    // title above and the Done row below keep their places.
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    // Done accepts the dialog; Escape reaches QDialog's own reject path instead.
    auto* done = new PillButton("Done", PillButton::Style::secondary, [this] { accept(); }, this);
    done->setObjectName("memorySheet/done");
    done->setAccessibleName("Done");
    foot->addWidget(done);
    column->addLayout(foot);
}

void MemorySheet::render(bool loading, const std::vector<SupabaseClient::MemoryRow>& memories, const std::optional<std::string>& note)
{
    // The old content is hidden and detached at once so the layout stops counting it, but it is
    // only deleted later. Render can run from inside a forget click, and deleting that button's
    // ancestor there would destroy the button while its clicked signal is still being delivered.
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Loading wins over any memories passed with it, and the empty text only shows once loading is
    // false and the list is empty.
    if (loading) {
        auto* spinner = new QProgressBar(content);
        spinner->setRange(0, 0); // busy
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(KitStyle::scaled(120, this));
        column->addSpacing(20);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addSpacing(20);
    } else if (!memories.empty()) {
        auto* scroll = new QScrollArea(content);
        scroll->setObjectName("memorySheet/list");
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const auto& memory : memories) {
            auto* entry = new QWidget(list);
            // Object names come from the memory id: id "m1" gives "memory/m1" for the row and
            // "memory/m1/forget" for its button.
            entry->setObjectName(QString::fromStdString("memory/" + memory.id));
            auto* across = new QHBoxLayout(entry);
            across->setContentsMargins(0, 8, 0, 8);
            across->setSpacing(8);
            auto* words = new QVBoxLayout;
            words->setSpacing(2);
            auto* kind = new KitLabel(QString::fromStdString(SettingsLook::memoryKind(memory.kind)), Type::Role::micro, Color::text3, entry);
            words->addWidget(kind);
            auto* text = new KitLabel(QString::fromStdString(memory.text), Type::Role::callout, Color::text2, entry);
            // Plain text, so any markup-like characters in a saved memory show literally instead
            // of being rendered.
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            words->addWidget(text);
            across->addLayout(words, 1);
            auto* forget = new QPushButton(entry);
            forget->setFlat(true);
            forget->setObjectName(QString::fromStdString("memory/" + memory.id + "/forget"));
            forget->setToolTip("Forget this");
            forget->setAccessibleName("Forget this");
            forget->setIcon(QPixmap::fromImage(Symbol::image("xmark.circle.fill", KitStyle::scaled(13, this), KitStyle::color(Color::text4, this))));
            forget->setStyleSheet("QPushButton { border: none; padding: 0; }");
            // The id is copied into the lambda, so each button keeps reporting its own memory
            // after the vector passed to render is gone.
            connect(forget, &QPushButton::clicked, this, [this, id = memory.id] { forget_(id); });
            across->addWidget(forget, 0, Qt::AlignTop);
            rows->addWidget(entry);
            // A one-pixel rule is added under every entry, the last one included.
            auto* hair = new QFrame(list);
            hair->setFixedHeight(1);
            hair->setAutoFillBackground(true);
            QPalette line = hair->palette();
            line.setColor(QPalette::Window, KitStyle::color(Color::hair, this));
            hair->setPalette(line);
            rows->addWidget(hair);
        }
        // The trailing stretch keeps rows packed at the top when the viewport is taller than the
        // list.
        rows->addStretch(1);
        scroll->setWidget(list);
        scroll->setMaximumHeight(KitStyle::scaled(280, this));
        // Short lists show in full and long ones scroll. For example, three rows with a 150-pixel
        // hint get a minimum of 150, while a 500-pixel list is held at the scaled 280 and scrolls.
        scroll->setMinimumHeight(std::min(list->sizeHint().height(), KitStyle::scaled(280, this)));
        column->addWidget(scroll);
        column->addWidget(SettingsText::paneNote("Forgetting removes it everywhere. Your coach won’t reference it again.", Color::text3, content));
    } else {
        auto* empty = new KitLabel("Your coach hasn’t saved anything about you yet. As you work together it remembers useful facts, "
                                   "preferences and patterns here, and you can forget any of them.",
            Type::Role::callout, Color::text3, content);
        empty->setObjectName("memorySheet/empty");
        empty->setWordWrap(true);
        column->addWidget(empty);
    }
    if (note) {
        auto* line = SettingsText::footnote(QString::fromStdString(*note), Color::dangerInk, content);
        line->setObjectName("memorySheet/note");
        column->addWidget(line);
    }
    body_->addWidget(content);
    content->show();
    content_ = content;
    // The dialog is resized to fit whichever state was just built, such as going from the small
    // busy bar to a long list.
    adjustSize();
}
