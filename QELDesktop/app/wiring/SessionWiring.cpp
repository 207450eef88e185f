#include "app/wiring/SessionWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "session/AwayPauses.h"
#include "session/ControlRoad.h"
#include "session/FinishRoad.h"
#include "session/MoveActions.h"
#include "session/Overtime.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/FeatureFlags.h"
#include "store/ZelkorDidLog.h"

SessionWiring::SessionWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend)
    : sessionReader(std::make_shared<SessionReader>(backend.supa, seams.queue, seams.clock)),
      sessionController(std::make_shared<SessionController>(backend.supa, seams.queue, seams.clock)),
      zelkorDid(std::make_unique<ZelkorDidLog>(backend.store, seams.clock)),
      startRoad(std::make_shared<StartRoad>(sessionController, flags, seams.queue, seams.clock)),
      away(std::make_shared<AwayPauses>(sessionController, *zelkorDid, seams.clock)),
      overtime(std::make_shared<Overtime>(backend.supa, sessionController, *zelkorDid, seams.queue, seams.clock)),
      moveActions(std::make_shared<MoveActions>(backend.supa, sessionController, *zelkorDid, seams.queue, seams.clock)),
      controlRoad(std::make_shared<ControlRoad>(sessionController, *zelkorDid, seams.alerts, seams.clock)),
      finishRoad(std::make_shared<FinishRoad>(sessionController, seams.screens, seams.queue, seams.clock))
{
}

SessionWiring::~SessionWiring() = default;
