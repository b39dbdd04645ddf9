#pragma once
// The program's pictures, drawn in code so they scale and need no image files: the
// logo (a small control chart) and the title picture of the log-on and info windows.
#include <QPixmap>
#include <QSize>

namespace quintrel {

// A control chart: centre line, warning and control limits and a value trace.
QPixmap QuintrelLogo(int size);

// The title picture: the program name on a blue gradient with the subtitle.
QPixmap QuintrelTitle(QSize size);

} // namespace quintrel
