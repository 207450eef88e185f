#pragma once

#include "app/wiring/UnitGuard.h"

#include <memory>

struct AppSeams;
class AccountWiring;
class BackendWiring;
class GrowthReader;
class PanelModel;
class Sfx;

// The growth tree's reader over the backend client. At launch it hands the
// reader the token gate and the signed-in user, publishes each record into
// the main window's model (with the "grow" cue the first time in a launch
// that the points rise) and the ambient flag to the account, and sets the
// model's tree seed. The tracking switch starts and stops it; a change of
// intent refreshes it. Main thread; every hook holds this unit weakly.
class GrowthWiring {
public:
    GrowthWiring(AppSeams& seams, BackendWiring& backend);
    ~GrowthWiring();
    GrowthWiring(const GrowthWiring&) = delete;
    GrowthWiring& operator=(const GrowthWiring&) = delete;

    struct Links {
        AccountWiring& account;
        PanelModel& panelModel;
        Sfx& sfx;
    };
    void wire(Links links);

    void start();
    void stop();
    void refresh();

    const std::shared_ptr<GrowthReader> reader;

private:
    BackendWiring& backend_;
    UnitGuard guard_; // last: its callbacks stop first
};
