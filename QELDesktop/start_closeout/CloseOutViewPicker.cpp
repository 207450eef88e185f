/*
 * Builds the pick and saving phases of the close-out view from the model. addPicker stacks the
 * header, an optional witness line and error line, the read block and the outcome list. The bottom
 * bar gets the key hint, plus a "Recording…" row while saving. Each outcome row's click holds only
 * a weak pointer to the model and works only in the pick phase. During saving the same list is
 * drawn but disabled and dimmed. The model's change signal makes the view rebuild, so nothing here
 * updates widgets in place.
 */
#include "start_closeout/CloseOutView.h"

#include "kit/KitLabel.h"
#include "start_closeout/CloseOutModel.h"
#include "start_closeout/CloseOutOutcomeRow.h"
#include "start_closeout/CloseOutOutcomes.h"
#include "start_closeout/CloseOutPlate.h"
#include "start_closeout/CloseOutSpinner.h"
#include "start_closeout/CloseOutWords.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Every text in the picker is made the same way: body role, the given point size and weight,
// optional word wrap, an object name to find it by, and the text itself as its accessible name.
KitLabel* pickerText(const std::string& text, double points, Type::Weight weight, Palette::Color ink, const char* name, bool wrap = true)
{
    auto* label = new KitLabel(QString::fromStdString(text), Type::Role::body, ink);
    label->setBaseSize(points, weight);
    label->setWordWrap(wrap);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(QString::fromStdString(text));
    return label;
}

// A spinner beside a non-wrapping 12-point line; the trailing stretch keeps both at the left edge
// whatever the bar's width.
QWidget* pickerLoadingRow(const char* text, Palette::Color ink, const char* name)
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    box->addWidget(new CloseOutSpinner);
    box->addWidget(pickerText(text, 12, Type::Weight::regular, ink, name, false));
    box->addStretch(1);
    return row;
}

} // namespace

void CloseOutView::addPicker(QVBoxLayout* column)
{
    const auto& m = *model_;
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    // The title's wording depends only on whether a definition of done exists; its text, when
    // present, follows below.
    header->addWidget(pickerText(CloseOutWords::pickTitle(m.definitionOfDone.has_value()), 22, Type::Weight::bold, Palette::Color::text, "pickTitle"));
    header->addWidget(pickerText(CloseOutWords::sessionLine(m.title, m.series), 12, Type::Weight::regular, Palette::Color::text2, "sessionLine"));
    if (m.definitionOfDone) {
        header->addSpacing(2);
        header->addWidget(pickerText(*m.definitionOfDone, 13, Type::Weight::semibold, Palette::Color::text, "definitionOfDone"));
    }
    column->addLayout(header);
    // A witness that is present but empty adds no line, the same as no witness.
    if (m.witness && !m.witness->empty())
        column->addWidget(pickerText(*m.witness + " finds out how this goes.", 11, Type::Weight::semibold, Palette::Color::witnessInk, "witnessLine"));
    if (m.errorLine) column->addWidget(pickerText(*m.errorLine, 11, Type::Weight::semibold, Palette::Color::dangerInk, "errorLine"));
    addReadBlock(column);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("outcomeList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // The suggested outcome comes from the read. With no read this is nullopt, which compares
    // unequal to every key, so no row is marked as suggested.
    const std::optional<std::string> suggested = m.read ? std::optional(m.read->outcome) : std::nullopt;
    for (std::size_t i = 0; i < CloseOutOutcomes::all.size(); ++i) {
        // Rows with an index below kFinishLineCount come first; the caption and a 6-pixel gap go
        // just before the row at that index, and all later rows follow it.
        if (i == CloseOutOutcomes::kFinishLineCount) {
            rows->addSpacing(6);
            rows->addWidget(pickerText("Or something else happened", 12, Type::Weight::semibold, Palette::Color::text3, "elseCaption"));
        }
        const std::string key(CloseOutOutcomes::all[i].key);
        rows->addWidget(new CloseOutOutcomeRow(key, std::string(CloseOutOutcomes::all[i].icon), m.cursor == key, suggested == key, m.minimumProgress,
            [weak = std::weak_ptr<CloseOutModel>(model_), key] {
                auto model = weak.lock();
                // A row can outlive its model, or be clicked after the phase has moved on. Both
                // cases return here without recording. The cursor is set before choose, so the
                // model's cursor already names the chosen key when choose runs.
                if (!model || model->phase != CloseOutModel::Phase::pick) return;
                model->cursor = key;
                model->choose(key);
            }));
    }
    // While saving, the list takes no clicks and is drawn at 55% opacity. The effect is parented
    // to the list, so it goes when the list goes.
    if (m.phase == CloseOutModel::Phase::saving) {
        list->setEnabled(false);
        auto* dim = new QGraphicsOpacityEffect(list);
        dim->setOpacity(0.55);
        list->setGraphicsEffect(dim);
    }
    column->addWidget(list);
}

void CloseOutView::addReadBlock(QVBoxLayout* column)
{
    const auto& m = *model_;
    // Order matters. Loading wins over everything; then no read gives a single line; only a
    // finished read builds the card.
    if (m.recapLoading) {
        column->addWidget(pickerLoadingRow("Reading what moved…", Palette::Color::text3, "readLoading"));
        return;
    }
    if (!m.read) {
        column->addWidget(pickerText(CloseOutWords::noReadLine(m.elapsedMinutes), 12, Type::Weight::regular, Palette::Color::text3, "noRead"));
        return;
    }
    auto* card = new CloseOutPlate(10, Palette::Color::card, Palette::Color::hair);
    card->setObjectName(QStringLiteral("readCard"));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(pickerText("Zelkor’s read", 13, Type::Weight::semibold, Palette::Color::text2, "readHeading", false));
    heading->addWidget(pickerText(CloseOutWords::confidenceSentence(m.read->confidence), 12, Type::Weight::regular, Palette::Color::text3, "confidence", false));
    heading->addStretch(1);
    box->addLayout(heading);
    // Each grounding line of the read becomes its own wrapping label, under the heading and above
    // the closing note.
    for (const auto& line : m.read->lines) box->addWidget(pickerText(line, 12, Type::Weight::regular, Palette::Color::text2, "readLine"));
    box->addWidget(pickerText("Whatever you pick is what goes on the record.", 12, Type::Weight::regular, Palette::Color::text3, "readClosing"));
    column->addWidget(card);
}

void CloseOutView::addPickAnswer(QVBoxLayout* bar)
{
    const auto& m = *model_;
    // The "Recording…" row appears only while saving and sits above the key hint. The hint always
    // shows and is worded from the current cursor.
    if (m.phase == CloseOutModel::Phase::saving) bar->addWidget(pickerLoadingRow("Recording…", Palette::Color::text3, "recording"));
    auto* hint = pickerText(CloseOutWords::keyHint(m.cursor),
        12, Type::Weight::regular, Palette::Color::text3, "keyHint");
    bar->addWidget(hint);
}
