/*
 * Builds the workspace block's widgets and turns each add, pick or remove into a new pair of name
 * lists for the host. Every change follows one path: split the stored proposal into apps and
 * sites, edit that copy, record the name in addedHere_, rebuild with render, then call announce
 * last. render always redraws from fields_.proposal, which only the constructor and setProposal
 * set, so a change shows in the rows once the host passes the new proposal back. adding_ and
 * draft_ carry the typed name across rebuilds, and menu_ is kept and refilled on each opening.
 */
#include "workspace/views/WorkspaceSection.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "records/WorkspaceOrigin.h"
#include "workspace/model/WorkspaceResolver.h"
#include "workspace/views/WorkspaceField.h"
#include "workspace/views/WorkspacePickerChoices.h"
#include "workspace/views/WorkspaceTextButton.h"
#include "workspace/views/WorkspaceViewParts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

using Palette::Color;

namespace {

// Fixed width of the section label, so the rows start at the same x whatever the label's words.
constexpr int kLabelColumn = 74;
// Length of the remove mark's fade; passed to the animation as a millisecond count.
constexpr auto kMarkEase = std::chrono::milliseconds(120);

KitLabel* text(std::string_view words, Color ink, const char* name)
{
    return WorkspaceViewParts::text(words, ink, name, 12, WorkspaceViewParts::Wrap::oneLine);
}

// The origin tag: its words on a small rounded plate.
class TagPlate final : public QWidget {
public:
    // The 4 by 2 margins keep the tag's words off the plate's rounded edge, which paintEvent draws
    // with a radius of 4.
    explicit TagPlate(std::string_view tag)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(text(tag, Color::text3, "originTag"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 4), KitStyle::color(Color::card2, this));
    }
};

// The row's remove mark: invisible until the pointer is over its row, then
// in the danger ink; clickable either way.
class RemoveMark final : public QAbstractButton {
public:
    // `name` only sets the accessible name. Tab focus keeps a mouse click from taking the keyboard
    // away from an open add field.
    RemoveMark(const std::string& name, std::function<void()> tap)
        : tap_(std::move(tap))
    {
        setObjectName(QStringLiteral("removeMark"));
        setToolTip(QString::fromUtf8(Copy::workspaceTakeOutHelp));
        setAccessibleName(QString::fromStdString(Copy::workspaceTakeOutLabel(name)));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        fade_.setDuration(static_cast<int>(kMarkEase.count()));
        fade_.setEasingCurve(QEasingCurve::OutCubic);
        // Each animation step stores the new level and repaints, so the mark fades in the danger
        // ink.
        connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            level_ = value.toDouble();
            update();
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (tap_) tap_();
        });
    }

    double level() const { return level_; }

    // Stopping first lets a new fade start from wherever the last one got to: leaving the row at
    // level 0.5 fades from 0.5 to 0 over the full 120 ms. With reduced motion the level jumps
    // straight to its target.
    void setLit(bool lit)
    {
        const double target = lit ? 1.0 : 0.0;
        fade_.stop();
        if (KitStyle::reduceMotion(this)) {
            level_ = target;
            update();
            return;
        }
        fade_.setStartValue(level_);
        fade_.setEndValue(target);
        fade_.start();
    }

    // A square of the scaled 11-point symbol plus 4 pixels.
    QSize sizeHint() const override
    {
        const int side = KitStyle::scaled(11, this) + 4;
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // At level 0 nothing is drawn, but the button still takes clicks.
        if (level_ <= 0) return;
        QPainter painter(this);
        const int points = KitStyle::scaled(11, this);
        const QImage image = Symbol::image("xmark", points, KitStyle::color(Color::dangerInk, this, level_), Type::Weight::medium,
            devicePixelRatioF());
        if (image.isNull()) return;
        // The image is sized in device pixels; dividing by its pixel ratio gives the logical size
        // that is centred in the button.
        const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
    }

private:
    std::function<void()> tap_;
    double level_ = 0;
    QVariantAnimation fade_;
};

// One named app or site; lights its remove mark while the pointer is over it.
class SectionRow final : public QWidget {
public:
    SectionRow() { setObjectName(QStringLiteral("sectionRow")); }
    // Null on read-only rows, which have no mark, so the enter and leave handlers check it first.
    RemoveMark* mark = nullptr;

protected:
    void enterEvent(QEnterEvent* event) override
    {
        if (mark) mark->setLit(true);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        if (mark) mark->setLit(false);
        QWidget::leaveEvent(event);
    }
};

// A linear search keeps the list's order. A name already present leaves the list unchanged.
void appendOnce(std::vector<std::string>& list, const std::string& name)
{
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// All or nothing: a missing key or a non-array gives an empty list, and so does any non-string
// item, so ["Mail", 3] gives {} rather than {"Mail"}.
std::vector<std::string> stringList(const nlohmann::json& raw, const char* key)
{
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_array()) return {};
    std::vector<std::string> out;
    for (const auto& item : *it) {
        if (!item.is_string()) return {};
        out.push_back(item.get<std::string>());
    }
    return out;
}

} // namespace

// The label sits top-aligned in its fixed column, and the content holder takes the rest of the
// width with stretch 1; render fills it at once.
WorkspaceSection::WorkspaceSection(Fields fields, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , fields_(std::move(fields))
    , clock_(clock)
{
    setObjectName(QStringLiteral("workspaceSection"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* label = new KitLabel(QString::fromUtf8(Copy::workspaceSectionLabel), Type::Role::label, Color::text3);
    label->setFixedWidth(kLabelColumn);
    label->setObjectName(QStringLiteral("sectionLabel"));
    line->addWidget(label, 0, Qt::AlignTop);
    contentHolder_ = new QVBoxLayout;
    contentHolder_->setContentsMargins(0, 0, 0, 0);
    line->addLayout(contentHolder_, 1);
    render();
}

// adding_, draft_ and addedHere_ are kept, so an open add field and its typed text survive the
// rebuild.
void WorkspaceSection::setProposal(ShapedProposal proposal)
{
    fields_.proposal = std::move(proposal);
    render();
}

WorkspaceSection::Lists WorkspaceSection::split(const ShapedProposal& proposal)
{
    return {stringList(proposal.raw, "expectedApps"), stringList(proposal.raw, "expectedWebsites")};
}

// Only names found in the raw apps list get a note, so site rows and an empty catalogue give none.
// The name is checked as a trial launch resource against the catalogue: a fixable readiness gives
// notInstalled, browser gives opensInBrowser, and anything else gives no note.
std::optional<WorkspaceSection::RowNote> WorkspaceSection::rowNote(const std::string& name, const std::vector<std::string>& apps,
    const std::vector<CatalogApp>& catalog, WallTime now)
{
    if (catalog.empty() || std::find(apps.begin(), apps.end(), name) == apps.end()) return std::nullopt;
    const auto subject = WorkspaceSubject::ofEntry(name);
    if (!subject) return std::nullopt;
    const auto app = WorkspaceResolver::matchApp(name, catalog);
    // The name fills each text slot of the trial. It carries the matched app's bundle id when the
    // catalogue has one, and it is marked as a resolved guess made at `now`.
    const WorkspaceLaunchResource trial{name, *subject, name, name, app ? std::optional(app->bundleId) : std::nullopt, std::nullopt,
        WorkspaceResourceSource::resolvedGuess, now};
    const auto state = WorkspaceResolver::readiness(trial, catalog, {}, WorkspaceArtifactIntent::none, std::nullopt);
    if (WorkspaceReadinesses::fixable(state.readiness)) return RowNote::notInstalled;
    if (state.readiness == WorkspaceReadiness::browser) return RowNote::opensInBrowser;
    return std::nullopt;
}

void WorkspaceSection::render()
{
    // A QPointer, because retire only schedules deletion. Focus is read before the old content
    // leaves the view.
    QPointer<WorkspaceField> oldField = content_ ? content_->findChild<WorkspaceField*>() : nullptr;
    const bool fieldHadFocus = oldField && oldField->hasFocus();
    // A field leaving with the old content must not commit: the loss of
    // focus is ours, not the user's.
    if (oldField) oldField->onFocusLost = nullptr;
    WorkspaceViewParts::retire(content_);
    // column stores the new widget in content_ through its reference parameter, replacing the
    // pointer just retired.
    auto* column = WorkspaceViewParts::column(content_, 2);

    // The raw apps list only decides row notes. The rows themselves follow expected().
    const auto [apps, sites] = split(fields_.proposal);
    const auto names = fields_.proposal.expected();
    if (names.empty()) {
        auto* empty = text(Copy::workspaceSectionEmpty, Color::text3, "emptyLine");
        empty->setWordWrap(true);
        column->addWidget(empty);
    }
    for (const auto& name : names) {
        auto* row = new SectionRow;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(text(name, Color::text2, "rowName"), 0, Qt::AlignBaseline);
        // The tag depends on the user's words, the observed tools and what was added in this
        // block.
        const auto origin = WorkspaceOrigins::of(name, fields_.source, fields_.observed, addedHere_);
        line->addWidget(new TagPlate(Copy::workspaceOriginTag(origin)), 0, Qt::AlignVCenter);
        if (const auto note = rowNote(name, apps, fields_.catalog, clock_.now())) {
            const bool missing = *note == RowNote::notInstalled;
            auto* label = text(missing ? Copy::workspaceNotInstalled : Copy::workspaceOpensInBrowser, Color::text3, "rowNote");
            if (missing) label->setToolTip(QString::fromUtf8(Copy::workspaceNotInstalledHelp));
            line->addWidget(label, 0, Qt::AlignBaseline);
        }
        line->addSpacing(4);
        line->addStretch(1);
        // Without onWorkspace the block is read-only: no remove marks and no add control.
        if (fields_.onWorkspace) {
            // The name is captured by value because the loop variable dies with each pass.
            row->mark = new RemoveMark(name, [this, name] { remove(name); });
            line->addWidget(row->mark, 0, Qt::AlignVCenter);
        }
        column->addWidget(row);
    }
    if (fields_.onWorkspace) column->addWidget(buildAddControl());
    contentHolder_->addWidget(content_);
    // Gives focus to the rebuilt field when the old one had it, so a setProposal while typing does
    // not drop the keyboard.
    if (fieldHadFocus)
        if (auto* field = content_->findChild<WorkspaceField*>()) field->setFocus(Qt::OtherFocusReason);
}

QWidget* WorkspaceSection::buildAddControl()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    // While adding_, the control is the inline field holding draft_. Otherwise it is the Add
    // button.
    if (adding_) {
        auto* field = new WorkspaceField(QString::fromUtf8(Copy::workspaceTypePlaceholder), WorkspaceField::Look::inlineAdd);
        field->setObjectName(QStringLiteral("addField"));
        field->setText(QString::fromStdString(draft_));
        // Every keystroke is copied into draft_ so that a rebuild can refill the new field.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& value) { draft_ = value.toStdString(); });
        field->onSubmit = [this] { commitAdd(); };
        field->onEscape = [this] { cancelAdd(); };
        // The check on adding_ keeps a field that leaves after a commit or cancel from committing
        // twice.
        field->onFocusLost = [this] {
            if (adding_) commitAdd();
        };
        line->addWidget(field, 1);
        return box;
    }
    // A menu is only worth offering when there is a catalogue or a current tab to list. Otherwise
    // Add opens the field directly.
    const bool hasPicker = !fields_.catalog.empty() || fields_.currentTab.has_value();
    auto* add = new WorkspaceTextButton(QString::fromUtf8(Copy::workspaceAdd), {}, {Color::text3, Type::Weight::regular, QMargins(4, 2, 4, 2)}, {});
    add->setObjectName(hasPicker ? QStringLiteral("addMenuButton") : QStringLiteral("addButton"));
    add->setToolTip(QString::fromUtf8(Copy::workspaceAddHelp));
    connect(add, &QAbstractButton::clicked, this, [this, add, hasPicker] {
        if (hasPicker) {
            openMenu(add);
        } else {
            openField();
        }
    });
    line->addWidget(add);
    line->addStretch(1);
    return box;
}

void WorkspaceSection::openMenu(QWidget* anchor)
{
    // Created once and parented to the block, then cleared and refilled on each opening, so it
    // always reflects the current proposal.
    if (!menu_) {
        menu_ = new QMenu(this);
        menu_->setObjectName(QStringLiteral("addMenu"));
    }
    menu_->clear();
    // The subjects the proposal already names are handed to each choice list. Names with no
    // subject are skipped.
    WorkspaceResolver::SubjectSet present;
    for (const auto& name : fields_.proposal.expected())
        if (const auto subject = WorkspaceSubject::ofEntry(name)) present.insert(*subject);

    if (WorkspacePickerChoices::offersTab(fields_.currentTab, present)) {
        menu_->addSection(QString::fromUtf8(Copy::workspaceThisTab));
        // The tab's url is copied into the action, so later tab changes do not alter what it adds.
        connect(menu_->addAction(QString::fromStdString(fields_.currentTab->host)), &QAction::triggered, this, [this, url = fields_.currentTab->url] {
            if (auto resource = WorkspaceResolver::siteResource(url, clock_.now(), Uuid::random)) pick(*resource);
        });
    }
    namespace Choices = WorkspacePickerChoices;
    // Lists at most kMenuLimit apps under a heading, and adds no heading when no app is left.
    const auto section = [&](std::string_view heading, Choices::Which which) {
        const auto apps = Choices::apps(fields_.catalog, which, present, kMenuLimit, Choices::Leave::nothingElse);
        if (apps.empty()) return;
        menu_->addSection(QString::fromUtf8(heading));
        for (const auto& app : apps) {
            connect(menu_->addAction(QString::fromStdString(app.name)), &QAction::triggered, this, [this, app] {
                if (auto resource = WorkspaceResolver::resource(app, clock_.now(), Uuid::random)) pick(*resource);
            });
        }
    };
    section(Copy::workspaceRunningNow, Choices::Which::running);
    section(Copy::workspaceInstalled, Choices::Which::installed);
    menu_->addSeparator();
    connect(menu_->addAction(QString::fromUtf8(Copy::workspaceTypeChoice)), &QAction::triggered, this, [this] { openField(); });
    // Pops the menu up just under the anchor's bottom-left corner.
    menu_->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void WorkspaceSection::openField()
{
    // The field only exists after render has run with adding_ set.
    adding_ = true;
    render();
    if (auto* field = content_->findChild<WorkspaceField*>()) {
        // Typing goes straight into the field once it is on screen.
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }
}

void WorkspaceSection::commitAdd()
{
    const std::string trimmed = Utf8Text::trimmed(draft_);
    // adding_ is cleared before render so the rebuild shows the Add button rather than the field.
    // Blank input only closes the field.
    adding_ = false;
    draft_.clear();
    if (trimmed.empty()) {
        render();
        return;
    }
    auto lists = split(fields_.proposal);
    // A dot files the name as a site: "github.com" goes to the sites list, "Mail" to the apps
    // list.
    appendOnce(trimmed.find('.') != std::string::npos ? lists.second : lists.first, trimmed);
    addedHere_.insert(trimmed);
    render();
    announce(lists);
}

void WorkspaceSection::cancelAdd()
{
    adding_ = false;
    draft_.clear();
    render();
}

void WorkspaceSection::pick(const WorkspaceLaunchResource& resource)
{
    auto lists = split(fields_.proposal);
    const std::string& name = resource.semanticEntry;
    // Website subjects go to the sites list; every other kind goes to the apps list, under
    // resource.semanticEntry.
    appendOnce(resource.subject.kind == WorkspaceSubject::Kind::website ? lists.second : lists.first, name);
    addedHere_.insert(name);
    render();
    announce(lists, resource);
}

void WorkspaceSection::remove(const std::string& name)
{
    auto lists = split(fields_.proposal);
    // Every copy of the name is erased from both lists, since the name alone does not say which
    // list holds it.
    for (auto* list : {&lists.first, &lists.second}) list->erase(std::remove(list->begin(), list->end(), name), list->end());
    addedHere_.erase(name);
    render();
    announce(lists);
}

void WorkspaceSection::announce(const Lists& lists, std::optional<WorkspaceLaunchResource> resource)
{
    // Locals: the host may drop this block inside either callback.
    const auto onWorkspace = fields_.onWorkspace;
    const auto onResource = fields_.onResource;
    if (onWorkspace) onWorkspace(lists.first, lists.second);
    if (resource && onResource) onResource(*resource);
}
