#pragma once

#include <QPixmap>

// The year calendar's strip pictures, drawn by the program at the sizes the strip is laid
// out for: the background tile (36 x 30, stretched over the strip), the separator (36 x 35)
// and the up and down buttons (36 x 30) in their three looks.
namespace YearStripArt {

enum class Direction
{
    Up,
    Down
};

enum class Look
{
    Normal,
    MouseOn,
    Click
};

QPixmap back();
QPixmap separator();
QPixmap button(Direction direction, Look look);

} // namespace YearStripArt
