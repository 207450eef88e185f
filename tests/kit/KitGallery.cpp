// Draws every component of the design kit, in each of its states, into PNG
// files: one sheet per look (light, dark and both with increased contrast)
// and one at the largest text size, so the look can be reviewed as
// pictures.
//   zelkor-kit-gallery <output folder>
#include "kit/Appearance.h"
#include "kit/Avatar.h"
#include "kit/DisclosureRow.h"
#include "kit/EditableLine.h"
#include "kit/FactLine.h"
#include "kit/FilterChip.h"
#include "kit/InlineHintRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Monogram.h"
#include "kit/PanelCard.h"
#include "kit/PillButton.h"
#include "kit/ProfileAskCard.h"
#include "kit/RevealCard.h"
#include "kit/SessionCard.h"
#include "kit/StatusBadge.h"
#include "kit/Symbol.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "kit/ToggleRow.h"
#include "kit/WitnessChip.h"
#include "session/OutcomeChip.h"
#include "session/SessionUI.h"

#include "FakeDisplayOptions.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

using Palette::Color;

// Starting width of every sheet; render widens a sheet past it only when its content needs more.
constexpr int kSheetWidth = 820;

// Runs a nested event loop for ms milliseconds, so timers and animations started by earlier steps
// advance before the next step or the grab.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sends a synthetic enter event at (4, 4) straight to the widget. A widget that tracks enter
// events then shows its hover state without a real pointer moving.
void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(widget, &enter);
}

// Sends a press at the centre with no release to end it, so the pressed look is what gets grabbed.
void press(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
}

// Section headings are uppercased micro labels with 14 px above them to part them from the block
// before.
KitLabel* heading(const QString& text)
{
    auto* label = new KitLabel(text.toUpper(), Type::Role::micro, Color::text3);
    label->setContentsMargins(0, 14, 0, 2);
    return label;
}

KitLabel* caption(const QString& text)
{
    auto* label = new KitLabel(text, Type::Role::footnote, Color::text4);
    return label;
}

// Lays widgets out left to right, vertically centred. The trailing stretch keeps each at its own
// width, packed to the left.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 10)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (auto* w : widgets) layout->addWidget(w, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return box;
}

// At its own size hint, so a larger text size widens it rather than cutting
// its title.
PillButton* pill(const QString& title, PillButton::Style style)
{
    // Its action is empty, since nothing is clicked in a picture.
    return new PillButton(title, style, [] {});
}

// Paints a gradient and two ellipses into a 600 by 400 image, giving the picture avatar something
// to show without reading a file.
QImage samplePicture()
{
    QImage image(600, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(0x9C, 0xC4, 0xE4));
    sky.setColorAt(1, QColor(0xF4, 0xD6, 0xA8));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x4B, 0x5D, 0x1B));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(300, 470), 330, 200);
    painter.setBrush(QColor(0xF3, 0xA8, 0x3B));
    painter.drawEllipse(QPointF(380, 140), 46, 46);
    return image;
}

// Steps collected while a sheet is built. render runs them only after the root is shown, since
// hover, press and focus act on shown widgets.
struct Later {
    std::vector<std::function<void()>> steps; // states applied once the sheet is laid out
    bool easing = false;                      // a step starts an easing worth waiting for
};

// A section of the gallery: its file name and the builder of its content
// into a column.
struct Section {
    const char* name;
    // Adds the section's widgets to the column and may queue steps in later.
    std::function<void(QVBoxLayout* column, Later& later)> build;
};

// One sample line per type role, each labelled with the role's name.
void typeScale(QVBoxLayout* column, Later&)
{
    column->addWidget(heading(QStringLiteral("Type scale")));
    for (auto role : Type::allRoles) {
        auto* sample = new KitLabel(QStringLiteral("%1 · Cut it to what you can finish").arg(QString::fromUtf8(Type::name(role).data())),
                                    role, Color::text);
        column->addWidget(sample);
    }
}

// One named colour: a filled tile with a hairline edge, its name and its
// value as resolved in this look.
class Swatch final : public QWidget {
public:
    explicit Swatch(Color color)
        : color_(color)
    {
    }

    // As wide as its name and value at the current text size, so neither is cut.
    QSize sizeHint() const override
    {
        // The width is the wider of name and value plus 44, which covers the 31 px tile and the
        // gap to the text at x 40. For example, text 120 wide gives 164, and 150 is the floor for
        // short names.
        const QFontMetrics name(KitStyle::font(Type::Role::callout, this, Type::Weight::semibold));
        const QFontMetrics value(KitStyle::font(Type::Role::footnote, this));
        const int text = std::max(name.horizontalAdvance(QString::fromUtf8(Palette::name(color_).data())),
                                  value.horizontalAdvance(valueText()));
        return {std::max(150, 44 + text), 40};
    }
    // The minimum equals the hint, so render's clipping check flags a swatch squeezed below its
    // full name and value.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half-pixel offsets put the hairline edge on pixel centres, so it draws sharp under
        // antialiasing.
        const QRectF tile(0.5, 4.5, 31, 31);
        KitStyle::paintSheetSurface(painter, tile, 7, KitStyle::color(color_, this), KitStyle::color(Color::line, this));
        painter.setFont(KitStyle::font(Type::Role::callout, this, Type::Weight::semibold));
        painter.setPen(KitStyle::color(Color::text, this));
        painter.drawText(QPointF(40, 17), QString::fromUtf8(Palette::name(color_).data()));
        painter.setFont(KitStyle::font(Type::Role::footnote, this));
        painter.setPen(KitStyle::color(Color::text3, this));
        painter.drawText(QPointF(40, 33), valueText());
    }

private:
    QString valueText() const
    {
        const auto rgba = Palette::resolve(color_, KitStyle::look(this));
        // The colour is written as six uppercase hex digits, zero-padded, so 0x1f0a reads 001F0A.
        // Alpha below 1 is added after it.
        QString value = QStringLiteral("%1").arg(rgba.rgb, 6, 16, QLatin1Char('0')).toUpper();
        if (rgba.alpha < 1) value += QStringLiteral(" at %1").arg(rgba.alpha);
        return value;
    }

    Color color_;
};

void palette(QVBoxLayout* column, Later&)
{
    column->addWidget(heading(QStringLiteral("Palette")));
    auto* swatches = new QWidget;
    auto* grid = new QGridLayout(swatches);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int i = 0;
    for (auto c : Palette::all) {
        // Five swatches per grid row: the eighth, at i = 7, goes to row 1, column 2.
        grid->addWidget(new Swatch(c), i / 5, i % 5, Qt::AlignLeft);
        ++i;
    }
    column->addWidget(swatches);
}

void pills(QVBoxLayout* column, Later& later)
{
    column->addWidget(heading(QStringLiteral("Pill buttons: rest, hover, pressed, disabled")));
    const std::pair<PillButton::Style, QString> styles[] = {
        {PillButton::Style::primary, QStringLiteral("Start session")},
        {PillButton::Style::secondary, QStringLiteral("Edit")},
        {PillButton::Style::ghost, QStringLiteral("Not now")},
        {PillButton::Style::danger, QStringLiteral("Delete")},
        {PillButton::Style::live, QStringLiteral("Back to work")},
    };
    // Each style gets four copies: rest, hovered, pressed and disabled. Hover and press wait in
    // later because they need the shown button. The press starts an easing, so easing is set for
    // render to wait on.
    for (const auto& [style, title] : styles) {
        auto* rest = pill(title, style);
        auto* hot = pill(title, style);
        auto* pressed = pill(title, style);
        auto* off = pill(title, style);
        off->setEnabled(false);
        later.steps.push_back([hot] { hover(hot); });
        later.steps.push_back([pressed] { press(pressed); });
        later.easing = true;
        column->addWidget(row({rest, hot, pressed, off}));
    }
    auto* focused = pill(QStringLiteral("Keyboard focus"), PillButton::Style::secondary);
    // Focus by Tab shows the focus ring. It takes only after render has activated the window.
    later.steps.push_back([focused] { focused->setFocus(Qt::TabFocusReason); });
    column->addWidget(row({focused, caption(QStringLiteral("focus ring after Tab"))}));
}

void chips(QVBoxLayout* column, Later& later)
{
    column->addWidget(heading(QStringLiteral("Filter chips, outcome chips, badges")));
    // The chips cover selected and unselected, each at rest, hovered and disabled. Their callbacks
    // do nothing.
    auto* chipRest = new FilterChip(QStringLiteral("All"), false, [] {});
    auto* chipHot = new FilterChip(QStringLiteral("Hovered"), false, [] {});
    auto* chipOn = new FilterChip(QStringLiteral("Selected"), true, [] {});
    auto* chipOnHot = new FilterChip(QStringLiteral("Selected, hovered"), true, [] {});
    auto* chipOffSel = new FilterChip(QStringLiteral("Disabled, selected"), true, [] {});
    chipOffSel->setEnabled(false);
    auto* chipOff = new FilterChip(QStringLiteral("Disabled"), false, [] {});
    chipOff->setEnabled(false);
    later.steps.push_back([chipHot, chipOnHot] {
        hover(chipHot);
        hover(chipOnHot);
    });
    column->addWidget(row({chipRest, chipHot, chipOn, chipOnHot, chipOffSel, chipOff}, 8));
    // One chip per outcome code, ending with a code outside the known set to show how such a chip
    // is drawn.
    column->addWidget(row({new OutcomeChip("completed"), new OutcomeChip("meaningful_progress"), new OutcomeChip("small_progress"),
                           new OutcomeChip("stopped"), new OutcomeChip("blocked"), new OutcomeChip("missed"),
                           new OutcomeChip("abandoned"), new OutcomeChip("rescheduled"), new OutcomeChip("partly done")},
                          6));
    // Each badge takes its label and colour from SessionUI::stateInk for the state name.
    auto badge = [](const char* state) {
        const auto ink = SessionUI::stateInk(state);
        return new StatusBadge(QString::fromStdString(ink.label), ink.color);
    };
    column->addWidget(row({badge("active"), badge("possible_drift"), badge("drift_confirmed"), badge("paused"),
                           badge("starting"), new WitnessChip("contract", true)},
                          6));
}

void cards(QVBoxLayout* column, Later& later)
{
    column->addWidget(heading(QStringLiteral("Cards")));
    column->addWidget(new InlineHintRow(
        QStringLiteral("Zelkor can open the apps and pages this work needs when you start."), [] {}));
    // A panel card with a title, fact lines, one of them long enough to wrap, and a row of pills.
    auto* panel = new PanelCard(false);
    auto* panelTitle = new KitLabel(QStringLiteral("Write the launch brief"), Type::Role::cardTitle, Color::text);
    panel->body()->addWidget(panelTitle);
    panel->body()->addWidget(new FactLine(QStringLiteral("Done when"), QStringLiteral("The brief is in the shared folder and Sam has it.")));
    panel->body()->addWidget(new FactLine(QStringLiteral("At least"), QStringLiteral("An outline with the three messages.")));
    panel->body()->addWidget(new FactLine(
        QStringLiteral("First move"),
        QStringLiteral("Open last quarter's brief, copy its structure, and replace every section heading with what this launch "
                       "needs to say, one line each, before writing any prose."),
        nullptr, 76, Color::text2, 2));
    auto* panelPills = new QWidget;
    auto* pillsRow = new QHBoxLayout(panelPills);
    pillsRow->setContentsMargins(0, 4, 0, 0);
    pillsRow->addWidget(pill(QStringLiteral("Start"), PillButton::Style::primary));
    pillsRow->addWidget(pill(QStringLiteral("Set aside"), PillButton::Style::secondary));
    pillsRow->addStretch(1);
    panel->body()->addWidget(panelPills);
    column->addWidget(panel);

    // The session card uses the session ink colours and a paused badge with its reason appended.
    auto* session = new SessionCard;
    const auto live = SessionUI::stateInk("paused");
    session->body()->addWidget(new StatusBadge(QString::fromStdString(live.label) + QStringLiteral(" · your screen locked"), live.color));
    auto* sessionTitle = new KitLabel(QStringLiteral("Write the launch brief"), Type::Role::screenTitle, Color::onSessionInk);
    session->body()->addWidget(sessionTitle);
    session->body()->addWidget(new FactLine(QStringLiteral("Done when"), QStringLiteral("The brief is with Sam."), nullptr, 76,
                                            Color::onSessionInk2));
    auto* plateDisclosure = new DisclosureRow(QStringLiteral("Details"), QStringLiteral("3 places in the workspace · 1 app hidden"),
                                              false, [] {});
    later.steps.push_back([plateDisclosure] { hover(plateDisclosure); });
    session->body()->addWidget(plateDisclosure);
    auto* platePills = new QWidget;
    auto* plateRow = new QHBoxLayout(platePills);
    plateRow->setContentsMargins(0, 0, 0, 0);
    auto* resume = pill(QStringLiteral("Resume"), PillButton::Style::live);
    auto* stuck = pill(QStringLiteral("I\u2019m stuck"), PillButton::Style::secondary);
    auto* stuckHot = pill(QStringLiteral("Hovered"), PillButton::Style::secondary);
    auto* end = pill(QStringLiteral("End"), PillButton::Style::ghost);
    auto* endHot = pill(QStringLiteral("Hovered"), PillButton::Style::ghost);
    // Hovered twins sit beside their resting buttons, so both states appear in one picture.
    later.steps.push_back([stuckHot, endHot] {
        hover(stuckHot);
        hover(endHot);
    });
    for (auto* p : {resume, stuck, stuckHot, end, endHot}) plateRow->addWidget(p);
    plateRow->addStretch(1);
    session->body()->addWidget(platePills);
    column->addWidget(session);

    auto* cards = new QWidget;
    auto* cardsRow = new QHBoxLayout(cards);
    cardsRow->setContentsMargins(0, 0, 0, 0);
    cardsRow->setSpacing(12);
    cardsRow->addWidget(new RevealCard(QStringLiteral("Your first session"), Color::accentInk,
                                       QStringLiteral("It is in History, it moved your tree, and Insights counted it."), [] {}),
                        1, Qt::AlignTop);
    auto* ask = new ProfileAskCard(QStringLiteral("When do you do your best work?"),
                                   {"Early morning", "Late morning", "Afternoon", "Evening"}, [](const std::string&) {}, [] {});
    // Hovers the child whose object name is the choice text. If no child has that name, the step
    // does nothing.
    later.steps.push_back([ask] {
        if (auto* chip = ask->findChild<QWidget*>(QStringLiteral("Late morning"))) hover(chip);
    });
    cardsRow->addWidget(ask, 1, Qt::AlignTop);
    column->addWidget(cards);
}

void rows(QVBoxLayout* column, Later&)
{
    column->addWidget(heading(QStringLiteral("Rows")));
    // Closed and open disclosure rows, then a toggle with a subtitle and symbol and one with
    // neither.
    column->addWidget(new DisclosureRow(QStringLiteral("Workspace"), QStringLiteral("Figma, Notes, Docs"), false, [] {}));
    column->addWidget(new DisclosureRow(QStringLiteral("Workspace (open)"), QStringLiteral("Figma, Notes, Docs"), true, [] {}));
    column->addWidget(new ToggleRow(QStringLiteral("Block distractions"),
                                    QStringLiteral("A site Zelkor knows is a distraction gets a card within 3 seconds."),
                                    std::string("shield.lefthalf.filled"), true, [](bool) {}));
    column->addWidget(new ToggleRow(QStringLiteral("Sounds"), std::nullopt, std::nullopt, false, [](bool) {}));
}

void lines(QVBoxLayout* column, Later& later)
{
    column->addWidget(heading(QStringLiteral("Click-to-edit lines")));
    // The cases cover a title with no label, a hovered line, an empty required line, one in edit,
    // and a read-only line with a null callback.
    auto* titleLine = new EditableLine({QString(), QStringLiteral("Write the launch brief"), QStringLiteral("Name it"), true,
                                        Type::Role::lead, Color::text, [](const QString&) {}, false});
    column->addWidget(titleLine);
    column->addWidget(new EditableLine({QStringLiteral("Done when"), QStringLiteral("The brief is with Sam."), QString(), false,
                                        Type::Role::body, Color::text2, [](const QString&) {}, true}));
    auto* hoveredLine = new EditableLine({QStringLiteral("At least"), QStringLiteral("An outline (hovered)"), QString(), false,
                                          Type::Role::body, Color::text2, [](const QString&) {}, false});
    later.steps.push_back([hoveredLine] { hover(hoveredLine); });
    column->addWidget(hoveredLine);
    column->addWidget(new EditableLine({QStringLiteral("First move"), QString(), QStringLiteral("What you do in the first minute"),
                                        true, Type::Role::body, Color::text2, [](const QString&) {}, false}));
    auto* editingLine = new EditableLine({QStringLiteral("Editing"), QStringLiteral("Open last quarter's brief"), QString(), false,
                                          Type::Role::body, Color::text2, [](const QString&) {}, false});
    // begin is queued rather than called now, so the editor opens in the shown sheet.
    later.steps.push_back([editingLine] { editingLine->begin(); });
    column->addWidget(editingLine);
    column->addWidget(new EditableLine({QStringLiteral("Read-only"), QStringLiteral("Set by the coach"), QString(), false,
                                        Type::Role::body, Color::text2, nullptr, false}));
}

void avatars(QVBoxLayout* column, Later&)
{
    column->addWidget(heading(QStringLiteral("Avatars and monograms")));
    // Avatars with and without a picture at two sizes, then a monogram.
    column->addWidget(row({new Avatar(samplePicture(), QStringLiteral("AK"), 40), new Avatar(std::nullopt, QStringLiteral("AK"), 40),
                           new Avatar(std::nullopt, QStringLiteral("G"), 28), new Monogram(QStringLiteral("Z"), 22)}));
}

void symbols(QVBoxLayout* column, Later& later)
{
    column->addWidget(heading(QStringLiteral("Symbols")));
    auto* symbols = new QWidget;
    auto* symbolGrid = new QGridLayout(symbols);
    symbolGrid->setContentsMargins(0, 0, 0, 0);
    symbolGrid->setSpacing(10);
    int s = 0;
    // Each glyph's symbol name rides on a property, 23 to a grid row. Its pixmap is drawn in a
    // later step.
    for (const auto& entry : Symbol::all()) {
        auto* glyph = new QLabel;
        // The fixed size keeps every grid cell the same whatever the glyph.
        glyph->setFixedSize(22, 22);
        glyph->setProperty("symbol", QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        glyph->setToolTip(glyph->property("symbol").toString());
        symbolGrid->addWidget(glyph, s / 23, s % 23);
        ++s;
    }
    // Draws each glyph at 18 px inside its 22 px label, in the accent colour resolved for that
    // glyph after the sheet is shown.
    later.steps.push_back([symbols] {
        for (auto* glyph : symbols->findChildren<QLabel*>()) {
            const QString name = glyph->property("symbol").toString();
            glyph->setPixmap(QPixmap::fromImage(Symbol::image(name.toStdString(), 18,
                                                              KitStyle::color(Color::accentInk, glyph), Type::Weight::regular, 2.0)));
        }
    });
    column->addWidget(symbols);
}

// Each entry makes one picture per look, named kit-<look>-<name>.png, in this order.
const Section kSections[] = {
    {"type", typeScale}, {"palette", palette}, {"pills", pills}, {"chips", chips}, {"cards", cards},
    {"rows", rows},      {"lines", lines},     {"avatars", avatars}, {"symbols", symbols},
};

// Builds one section into a padded column. render calls this inside the TextSized factory, so the
// root makes the sheet.
QWidget* buildSheet(const Section& section, Later& later)
{
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(28, 8, 28, 24);
    column->setSpacing(8);
    section.build(column, later);
    return sheet;
}

bool render(const QString& folder, const Section& section, const QString& look, bool dark, bool contrast, double factor)
{
    // Each call builds its own fake desktop, appearance, text scale and Later from the look, so
    // the sheets share no state.
    FakeDisplayOptions desktop;
    desktop.setPrefersDark(dark);
    desktop.setIncreaseContrast(contrast);
    // Still pictures: every state is drawn at its end, except the pills,
    // whose press shrink only shows with motion allowed.
    desktop.setReduceMotion(std::string_view(section.name) != "pills");
    Appearance appearance(desktop);
    TextScale scale;
    scale.setFactor(factor);
    Later later;
    // The factory captures later by reference, so the steps the builder queues land in this call's
    // list.
    TextSized root(scale, appearance, [&later, &section] { return buildSheet(section, later); });
    root.setAutoFillBackground(true);
    root.setFixedWidth(kSheetWidth);
    root.show();
    root.activateWindow();
    QCoreApplication::processEvents(); // activated, so a focus step takes
    for (auto& step : later.steps) step();
    if (later.easing) settle(200); // let the press easing finish
    QCoreApplication::processEvents(); // focus and activation arrive as events
    // A sheet whose content needs more than the usual width (the largest
    // text, a row of fixed swatches) grows to it rather than cutting it.
    root.setFixedWidth(std::max(kSheetWidth, root.minimumSizeHint().width()));
    // Posted layout requests are delivered before and after adjustSize, so the height fits the
    // widened width before the grab.
    QCoreApplication::sendPostedEvents();
    root.adjustSize();
    QCoreApplication::sendPostedEvents();

    // A component narrower than its own minimum cuts its text: the sheet
    // fails rather than showing it.
    bool whole = true;
    // Every visible child with a valid minimum hint must be at least that wide. A label 80 wide
    // with a minimum of 96 prints a line and fails the sheet. Children whose hint is invalid are
    // skipped.
    for (const auto* widget : root.findChildren<QWidget*>()) {
        const QSize least = widget->minimumSizeHint();
        if (!widget->isVisible() || !least.isValid() || widget->width() >= least.width()) continue;
        std::printf("clipped in %s %s: %s %d < %d\n", qPrintable(look), section.name, widget->metaObject()->className(),
                    widget->width(), least.width());
        whole = false;
    }

    // Grabbed as the screen draws it, so text is drawn at the resolution it
    // was measured at (a separate image of its own resolution drew larger
    // text than the components had measured, and cut it).
    const QImage image = root.grab().toImage();
    // For example, the dark look of the chips section writes kit-dark-chips.png.
    const QString path = QDir(folder).filePath(QStringLiteral("kit-%1-%2.png").arg(look, QString::fromLatin1(section.name)));
    const bool ok = image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    // The picture is still written when something is clipped, but the sheet counts as failed.
    return ok && whole;
}

} // namespace

int main(int argc, char** argv)
{
    // The defaults are set only when the variables are unset, so the caller can choose another
    // platform or scale.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2"); // pictures at twice the size
    QApplication app(argc, argv);
    // Checked after QApplication has taken its own options out of argv, so Qt arguments do not
    // count toward the single folder argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n(draws the kit into PNG files there)\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The exit code is 2 for wrong usage and 1 when the folder cannot be made or any sheet fails.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("writing to %s\n", qPrintable(folder));
    struct Look {
        const char* name;
        bool dark, contrast;
        double factor;
    };
    const Look looks[] = {
        {"light", false, false, 1.0},          {"dark", true, false, 1.0},
        {"light-contrast", false, true, 1.0}, {"dark-contrast", true, true, 1.0},
        {"light-largest", false, false, 1.3},
    };
    bool ok = true;
    // Every section is drawn for every look, 45 pictures in all. The &= keeps going after a
    // failure, so each file is still attempted.
    for (const auto& look : looks) {
        for (const auto& section : kSections) {
            ok &= render(folder, section, QString::fromLatin1(look.name), look.dark, look.contrast, look.factor);
        }
    }
    return ok ? 0 : 1;
}
