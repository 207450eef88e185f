/*
 * Builds a fixed column of step rows between one-pixel hairlines, all made once in the
 * constructor. Each row shows its label on the left and a state word on the right. Each row also
 * gets an accessible name, so a screen reader hears the whole row as one sentence.
 */
#include "onboarding/screens/FirstRunStepRail.h"

#include "kit/KitStyle.h"
#include "kit/KitLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Drawn in the look of wherever it ends up, read at each paint.
class FirstRunRailHairline final : public QWidget {
public:
    explicit FirstRunRailHairline(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is looked up at each paint, so the line follows the look of whatever it sits in.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KitStyle::color(Palette::Color::hair, this)); }
};

QWidget* firstRunRailHairline(QWidget* parent) { return new FirstRunRailHairline(parent); }

} // namespace

QString FirstRunStepRail::spoken(const Step& step)
{
    QString word;
    switch (step.state) {
    // A done step speaks its value, or "done" when the value is empty. For example, label "Email"
    // with value "Set" gives "Email. Set.".
    case Step::State::done: word = step.value.isEmpty() ? QStringLiteral("done") : step.value; break;
    case Step::State::now: word = QStringLiteral("now"); break;
    case Step::State::ahead: word = QStringLiteral("not yet"); break;
    }
    return step.label + QStringLiteral(". ") + word + QStringLiteral(".");
}

FirstRunStepRail::FirstRunStepRail(const std::vector<Step>& steps, QWidget* parent) : QWidget(parent)
{
    setObjectName("firstrun.steprail");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& step : steps) {
        column->addWidget(firstRunRailHairline(this));
        auto* row = new QWidget(this);
        row->setAccessibleName(spoken(step));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(8);
        // Steps ahead are drawn in the faint text3 colour, and done and current steps in the
        // normal text colour.
        auto* label = new KitLabel(step.label, Type::Role::body, step.state == Step::State::ahead ? Palette::Color::text3 : Palette::Color::text, row);
        // Only the current step's label is set semibold.
        if (step.state == Step::State::now) label->setRole(Type::Role::body, Type::Weight::semibold);
        line->addWidget(label);
        line->addStretch(1);
        // The right-hand text is the value for a done step and "now" for the current one. For a
        // step ahead it is empty, but the label is still added.
        const QString value = step.state == Step::State::done ? step.value : step.state == Step::State::now ? QStringLiteral("now") : QString();
        auto* shown = new KitLabel(value, Type::Role::label, step.state == Step::State::now ? Palette::Color::accent : Palette::Color::text3, row);
        shown->setBaseSize(12, Type::Weight::regular);
        shown->setTextFormat(Qt::PlainText);
        line->addWidget(shown);
        column->addWidget(row);
    }
    // A closing hairline goes under the last row. With no steps the widget stays empty, with no
    // lone line.
    if (!steps.empty()) column->addWidget(firstRunRailHairline(this));
}
