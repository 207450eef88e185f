/*
 * Renders a sentence of runs as HTML spans, each run escaped, with name runs in semibold nameInk
 * and the others in ink.
 */
#include "workspace/views/NamedRuns.h"

QString NamedRuns::text(const std::vector<NamedRun>& runs, const QColor& ink, const QColor& nameInk)
{
    QString out;
    for (const auto& run : runs) {
        const QString escaped = QString::fromStdString(run.text).toHtmlEscaped();
        if (run.isName) {
            // Colours are written with HexArgb, as #AARRGGBB, so a translucent ink keeps its
            // alpha.
            out += QStringLiteral("<span style=\"font-weight:600; color:%1\">%2</span>").arg(nameInk.name(QColor::HexArgb), escaped);
        } else {
            out += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(ink.name(QColor::HexArgb), escaped);
        }
    }
    return out;
}
