// The density picture written to a file, for the command line: SVG through
// QSvgGenerator or PNG through QImage, the same drawing as on the screen.
#pragma once

#include <QSize>
#include <QString>

#include "density_plot.h"  // Region, Density_Picture

// The picture's size in a file: pixels of a PNG, the SVG's size and view box.
inline constexpr QSize Plot_File_Size(800, 500);

// Writes the picture to path, the format taken from the extension (.svg or
// .png, in any case); needs a QGuiApplication. Returns an empty string on
// success, else the reason in one line (a file that cannot be written, an
// unknown extension).
QString Write_Plot_File(const Density_Picture& picture, const QString& path);

// The font the picture is drawn in outside a window.
QFont Plot_File_Font();
