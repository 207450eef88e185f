#pragma once

#include <QString>
#include <QWidget>
#include <vector>

// The steps beside an onboarding beat, one row each between hairlines: the
// label, then the value once done, "now" for the current one, nothing for
// those ahead. Each row is read as one sentence ("Email. not yet.").
class FirstRunStepRail final : public QWidget {
    Q_OBJECT
public:
    struct Step {
        enum class State { done, now, ahead };
        QString label;
        QString value;
        State state = State::ahead;
    };

    static QString spoken(const Step& step);

    explicit FirstRunStepRail(const std::vector<Step>& steps, QWidget* parent = nullptr);
};
