/*
 * Builds a test rig around a PanelModel that reads its snapshot from the rig's own `status` and
 * runs on a test main queue with virtual time, with fake defaults, display options and path
 * monitor. `open` then hosts a ZelkorDashboard alone in a fresh window. Tests edit `status` and
 * refresh the model, or call its setters, before or after `open`. Each `open` closes the previous
 * window, so it yields a new dashboard over the same model. Members are built in declaration
 * order, which `appearance`, `reachability` and `model` rely on.
 */
#pragma once

#include "FakeDisplayOptions.h"
#include "FakePathMonitor.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "backend/Reachability.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "panel/PanelModel.h"
#include "panel/ZelkorDashboard.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

// A dashboard in a window of its own over a panel model fed from `status`,
// on virtual time. The panes are plain widgets named after their section;
// Today's carries a composer field holding the shaping draft.
class DashboardFixture {
public:
    // The snapshot returns a copy of `status` at each call, so edits to `status` reach the model
    // only when it refreshes.
    DashboardFixture() { model.snapshot = [this] { return status; }; }
    virtual ~DashboardFixture() = default;

    void signIn(const std::string& email = "a@example.com")
    {
        status.signedIn = true;
        status.email = email;
        model.refresh();
    }

    void setOnline(bool online)
    {
        // Reachability is watched lazily and only once; the flag stops a later call from
        // subscribing the model again.
        if (!watching_) model.watchReachability(reachability);
        watching_ = true;
        path.report(online ? PathMonitor::Status::satisfied : PathMonitor::Status::unsatisfied);
        // Reachability was given this queue, so running it to idle lets work queued from the
        // report reach the model before the caller checks.
        queue.runUntilIdle();
    }

    static DashboardHosted plainHosted()
    {
        DashboardHosted hosted;
        // Only Today's pane gets a composer, filled from the shaping text when the pane is built;
        // nothing here copies edits back.
        hosted.pane = [](PanelModel::Section section, ShapeConversationModel& shape, DayDumpModel&, ComposerProposalsState&) -> QWidget* {
            auto* pane = new QWidget;
            pane->setObjectName(QString::fromStdString("pane-" + PanelModel::rawValue(section)));
            if (section == PanelModel::Section::today) {
                auto* composer = new QLineEdit(QString::fromStdString(shape.text()), pane);
                composer->setObjectName("composer");
                new QVBoxLayout(pane);
                pane->layout()->addWidget(composer);
            }
            return pane;
        };
        return hosted;
    }

    // Drops the dashboard (and its drafts) with its window.
    void close()
    {
        // The window owns the dashboard as a Qt child, so resetting it deletes the dashboard and
        // the raw pointer must be cleared.
        window.reset();
        dashboard = nullptr;
    }

    ZelkorDashboard& open(DashboardHosted hosted = plainHosted())
    {
        close();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        dashboard = new ZelkorDashboard(model, defaults, queue, queue.clock(), scale, appearance, std::move(hosted), window.get());
        layout->addWidget(dashboard);
        window->resize(1000, 700);
        window->show();
        settle();
        return *dashboard;
    }

    static void settle()
    {
        // A fixed four passes of the event loop, so events posted by earlier passes, such as
        // layout after show, also run.
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    FakePathMonitor path;
    Reachability reachability{path, queue, Reachability::Backend::remote};
    MacStatus status;
    PanelModel model{queue.clock(), queue, defaults};
    std::unique_ptr<QWidget> window;
    ZelkorDashboard* dashboard = nullptr;

private:
    bool watching_ = false;
};
