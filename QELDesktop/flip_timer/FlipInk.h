#pragma once

#include <QColor>

// The clock's own fixed colours: it hangs from the top band, black beside a
// notch and near-black as a pill, in every appearance alike.
namespace FlipInk {

inline QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

inline const QColor topHalfTop = rgb(59, 63, 66);
inline const QColor topHalfBottom = rgb(48, 51, 54);
inline const QColor lowerHalfTop = rgb(43, 46, 49);
inline const QColor lowerHalfBottom = rgb(35, 38, 40);
inline const QColor hinge = rgb(12, 13, 14);
inline const QColor edge1 = rgb(15, 17, 18);
inline const QColor edge2 = rgb(11, 12, 13);
inline const QColor pinDark = rgb(21, 23, 26);
inline const QColor pinLight = rgb(74, 78, 82);
inline const QColor colon = rgb(107, 112, 116);
inline const QColor caption = rgb(157, 163, 160);
inline const QColor lightOff = rgb(91, 96, 100);
inline const QColor digit = rgb(236, 237, 230);
inline const QColor digitOver = rgb(240, 181, 69);
inline const QColor digitHeld = rgb(158, 163, 159);
inline const QColor shelfPill = rgb(16, 18, 17);
inline const QColor momentGround = rgb(28, 32, 29, 0.96);
inline const QColor momentText = rgb(237, 239, 232);
inline const QColor momentLabel = rgb(142, 151, 140);

} // namespace FlipInk
