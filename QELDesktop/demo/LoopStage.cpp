/*
 * Scales the stage's three base sizes by the text factor through Type::scaled.
 */
#include "demo/LoopStage.h"

#include "kit/Type.h"

namespace LoopStage {

int interventionCardWidth(double textFactor) { return Type::scaled(360, textFactor); }
int recapTitleSize(double textFactor) { return Type::scaled(22, textFactor); }
int playSymbolSize(double textFactor) { return Type::scaled(26, textFactor); }

} // namespace LoopStage
