#pragma once

#include "records/NamedRun.h"

#include <QColor>
#include <QString>
#include <vector>

// A sentence of runs as one paragraph of rich text for a label set to
// rich text: names in semibold and `nameInk`, the joining words in `ink`.
// Every run is escaped, so a name, host or the user's words never become
// markup; the caller sets the font size.
namespace NamedRuns {

QString text(const std::vector<NamedRun>& runs, const QColor& ink, const QColor& nameInk);

} // namespace NamedRuns
