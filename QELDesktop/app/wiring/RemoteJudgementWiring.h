#pragma once

#include "app/wiring/UnitGuard.h"

#include <memory>

struct AppSeams;
struct AssistantActions;
class BackendWiring;
class DriftWiring;
class JudgementWiring;
class PanelModel;
class WorkspaceWiring;
class RemoteJudgement;

// The remote judges: the server's verdict on what is in front, asked by
// the foreground classifier and the page judge, and the always-allowed
// list with the main window's and the coach's slots for it; a change to
// the list reaches the drift monitor. Main thread; every question and slot
// holds this unit weakly and, once it is gone, answers without a request.
class RemoteJudgementWiring {
public:
    RemoteJudgementWiring(AppSeams& seams, BackendWiring& backend, JudgementWiring& judgement, DriftWiring& drift);
    ~RemoteJudgementWiring();
    RemoteJudgementWiring(const RemoteJudgementWiring&) = delete;
    RemoteJudgementWiring& operator=(const RemoteJudgementWiring&) = delete;

    // Launch: the judges' questions, then the list's slots.
    void wire();
    void fillActions(PanelModel& panel, AssistantActions& assistantActions);
    // Once the workspaces exist: their live names go with each question.
    void readWorkspaces(const WorkspaceWiring& workspaces);

    const std::shared_ptr<RemoteJudgement> judging;

private:
    JudgementWiring& judgement_;
    DriftWiring& drift_;
    UnitGuard guard_; // last: its callbacks stop first
};
