/*
 * Builds and rebuilds a proposal card's widgets from fields_. The constructor makes the workspace
 * block once. rebuild() then deletes the previous body and lays out the title row, why-now line,
 * done-when line and uncertainty note, and the defaults when they are unfolded or the layout is
 * flat. Each EditableLine reports commits through onEdit keyed by Field. lines_ is refilled on
 * every rebuild, so a pointer from line() lasts only until the next setProposal or fold toggle.
 */
#include "shaping/ProposalCard.h"

#include "kit/DisclosureRow.h"
#include "kit/EditableLine.h"
#include "kit/FieldRowFrames.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "shaping/DropProposalButton.h"
#include "shaping/MinutesChips.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kCardLabelColumn = 74;

QString proposalText(const std::string& text) { return QString::fromStdString(text); }

// Turns the planned minutes into chip fields. A length outside the allowed list counts as measured
// and shows as the prediction: 37 is measured, while 45 lights the 45 chip. No limit is always
// offered, and picks are narrowed from 64-bit to int.
MinutesChips::Fields proposalChips(const ShapedProposal& p, bool showsLabel, const std::function<void(std::optional<int>)>& onMinutes)
{
    MinutesChips::Fields f;
    const auto planned = p.plannedMinutes();
    if (planned) f.selected = *planned;
    f.measured = planned && std::find(MinutesChips::kAllowed.begin(), MinutesChips::kAllowed.end(), *planned) == MinutesChips::kAllowed.end();
    f.showsLabel = showsLabel;
    f.offersNoLimit = true;
    f.onPick = [onMinutes](std::optional<std::int64_t> value) {
        onMinutes(value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt);
    };
    return f;
}

} // namespace

const char* ProposalCard::key(Field field)
{
    switch (field) {
    case Field::outcomeStatement: return "outcomeStatement";
    case Field::definitionOfDone: return "definitionOfDone";
    case Field::minimumProgress: return "minimumProgress";
    case Field::firstAction: return "firstAction";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

std::optional<std::string> ProposalCard::uncertaintyNote(const std::vector<ShapedUncertainty>& uncertainties, bool progressive)
{
    if (!progressive) return std::nullopt;
    // Only the first reason for "done" is used; any later ones are ignored.
    const auto it = std::find_if(uncertainties.begin(), uncertainties.end(), [](const ShapedUncertainty& u) { return u.field == "done"; });
    if (it == uncertainties.end()) return std::nullopt;
    return it->reason;
}

ProposalCard::ProposalCard(Fields fields, QWidget* parent)
    : QWidget(parent)
    , fields_(std::move(fields))
{
    setObjectName(QStringLiteral("proposalCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    // The block is made only when a maker is given and either edits are allowed or the proposal
    // already expects something. Otherwise workspace_ stays empty for the card's life, because
    // setProposal never makes the block.
    if (fields_.workspace && (fields_.hasWorkspaceEdits || !fields_.proposal.expected().empty())) workspace_ = fields_.workspace(fields_.proposal);
    // The fold starts from startsExpanded only here; later rebuilds keep whatever open_ has
    // become.
    open_ = fields_.startsExpanded;
    rebuild();
}

void ProposalCard::setProposal(ShapedProposal proposal, std::set<std::string> changed)
{
    fields_.proposal = std::move(proposal);
    fields_.changed = std::move(changed);
    // The block learns of the new proposal before the rebuild, so it already shows the new values
    // when it is re-added.
    if (workspace_.setProposal) workspace_.setProposal(fields_.proposal);
    rebuild();
}

EditableLine* ProposalCard::line(Field field) const
{
    for (const auto& [f, l] : lines_) {
        if (f == field) return l;
    }
    return nullptr;
}

void ProposalCard::rebuild()
{
    // The workspace widget sits in body_'s layout and would be deleted along with body_. Moving it
    // to the card first keeps it alive. On the first call body_ is null, and deleting null does
    // nothing.
    if (workspace_.widget) workspace_.widget->setParent(this); // kept across rebuilds
    delete body_;
    // The stored line pointers belonged to the deleted body.
    lines_.clear();
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const auto& p = fields_.proposal;

    const auto makeLine = [this](Field field, QString label, QString value, QString placeholder, bool required, Type::Role role,
                              Palette::Color color) {
        EditableLine::Fields f;
        f.label = std::move(label);
        f.value = std::move(value);
        f.placeholder = std::move(placeholder);
        f.required = required;
        f.role = role;
        f.color = color;
        // A line is marked changed when its key, such as "definitionOfDone", is in
        // fields_.changed.
        f.changed = fields_.changed.count(key(field)) > 0;
        if (fields_.onEdit) {
            // The commit handler holds its own copy of onEdit and converts the QString to
            // std::string.
            f.onCommit = [edit = fields_.onEdit, field](const QString& text) { edit(field, text.toStdString()); };
        }
        const QString rowLabel = f.label;
        auto* line = new EditableLine(std::move(f));
        // Explaining layouts find the labelled rows by their label.
        if (!rowLabel.isEmpty()) FieldRowFrames::mark(line, rowLabel);
        lines_.emplace_back(field, line);
        return line;
    };

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    // The result line has no label, so FieldRowFrames leaves it unmarked. Its stretch of 1 lets it
    // take the title row's spare width.
    title->addWidget(makeLine(Field::outcomeStatement, {}, proposalText(p.outcome()), QStringLiteral("Name the result"), true, Type::Role::lead,
                         Palette::Color::text),
        1, Qt::AlignTop);
    title->addSpacing(8);
    // The flat layout puts the length in the title row: editable chips when onMinutes is set, a
    // plain "N min" label when only a planned length exists, and nothing otherwise.
    if (!fields_.progressive) {
        if (fields_.onMinutes) {
            title->addWidget(new MinutesChips(proposalChips(p, true, fields_.onMinutes)), 0, Qt::AlignTop);
        } else if (const auto planned = p.plannedMinutes()) {
            auto* minutes = new KitLabel(QString::number(*planned) + QStringLiteral(" min"), Type::Role::body, Palette::Color::text3);
            minutes->setBaseSize(12, Type::Weight::regular);
            title->addWidget(minutes, 0, Qt::AlignTop);
        }
    }
    if (fields_.onDrop) title->addWidget(new DropProposalButton(fields_.onDrop), 0, Qt::AlignTop);
    column->addLayout(title);

    if (fields_.showWhy) {
        if (const auto why = p.whyNow()) {
            auto* line = new KitLabel(proposalText(*why), Type::Role::body, Palette::Color::accentInk);
            line->setBaseSize(12, Type::Weight::semibold);
            line->setWordWrap(true);
            column->addWidget(line);
        }
    }
    column->addWidget(makeLine(Field::definitionOfDone, QStringLiteral("Done when"), proposalText(p.definitionOfDone()),
        QStringLiteral("What has to be true to call this finished"), true, Type::Role::callout, Palette::Color::text2));
    if (const auto note = uncertaintyNote(fields_.uncertainties, fields_.progressive)) {
        auto* line = new KitLabel(proposalText(*note), Type::Role::body, Palette::Color::text3);
        line->setObjectName(QStringLiteral("proposalUncertainty"));
        line->setBaseSize(12, Type::Weight::regular);
        line->setWordWrap(true);
        column->addWidget(line);
    }

    const bool showDefaults = !fields_.progressive || open_;
    if (fields_.progressive) {
        column->addWidget(new DisclosureRow(QString::fromUtf8(kFold), std::nullopt, open_, [this] {
            // open_ flips at once, so defaultsOpen reports the new state even before the queued
            // rebuild runs.
            open_ = !open_;
            // The row that was clicked goes with the rebuild, so rebuild after its click.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        }));
    }
    if (showDefaults) {
        column->addWidget(makeLine(Field::minimumProgress, QStringLiteral("At least"), proposalText(p.minimumProgress()),
            QStringLiteral("The smallest thing that still counts"), true, Type::Role::callout, Palette::Color::text2));
        const auto first = p.firstAction();
        // An editable card always offers the first-move line, empty when the proposal has none; a
        // read-only card shows it only when there is one.
        if (first || fields_.onEdit) {
            column->addWidget(makeLine(Field::firstAction, QStringLiteral("First move"), proposalText(first.value_or("")),
                QStringLiteral("The move you make without thinking about it"), false, Type::Role::callout, Palette::Color::text2));
        }
        // In the progressive layout the length moves into the defaults. The chips are built
        // without their own label because this row supplies it.
        if (fields_.progressive && fields_.onMinutes) {
            auto* lengthRow = new QWidget;
            FieldRowFrames::mark(lengthRow, QStringLiteral("How long"));
            auto* row = new QHBoxLayout(lengthRow);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            auto* label = new KitLabel(QStringLiteral("How long"), Type::Role::body, Palette::Color::text3);
            label->setBaseSize(12, Type::Weight::regular);
            label->setFixedWidth(kCardLabelColumn);
            row->addWidget(label, 0, Qt::AlignVCenter);
            row->addWidget(new MinutesChips(proposalChips(p, false, fields_.onMinutes)), 0, Qt::AlignVCenter);
            row->addStretch(1);
            column->addWidget(lengthRow);
        }
        if (workspace_.widget) {
            FieldRowFrames::mark(workspace_.widget, QStringLiteral("Workspace"));
            column->addWidget(workspace_.widget);
            workspace_.widget->show();
        }
    } else if (workspace_.widget) {
        // When folded, the block is still a child of the card outside any layout, so it is hidden
        // rather than left showing.
        workspace_.widget->hide();
    }
    // layout() is the column made in the constructor; each new body is appended there after the
    // old one was deleted.
    layout()->addWidget(body_);
    body_->show();
}

void ProposalCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same half-pixel inset as the chips, with a corner radius of 4, keeps the 1-pixel border
    // crisp.
    const QPainterPath shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
    painter.fillPath(shape, KitStyle::color(Palette::Color::card, this));
    painter.strokePath(shape, QPen(KitStyle::color(Palette::Color::hair, this), 1.0));
}
