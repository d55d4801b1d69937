// The density picture written to a file, for the command line and the
// distribution window: SVG through QSvgGenerator or PNG through QImage, the
// same drawing as on the screen; and the safe writing of any file the
// program saves.
//
// A file is never left half written: a regular file (or a new one) is
// written to a temporary file in the same folder and renamed over the
// target only once every byte is written, synced and the file closed,
// so that a full disk, a write error, a signal or a crash leave the old file
// as it was. A symbolic link is followed to the file it names, and that file
// is replaced. A target that exists and is not a regular file (a device such
// as /dev/full or /dev/stdout, a FIFO) is written in place, since renaming
// over it would replace the device itself; a folder is refused.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include "density_plot.h"  // Density_Picture

// The picture's size in a file: pixels of a PNG, the SVG's size and view box.
inline constexpr QSize Plot_File_Size(800, 500);

// Whether bytes could be saved at path: the folder exists and can be
// written, or the target is a device that can be written; not a folder.
// Returns "" or the reason in one line. Nothing is created.
QString Check_Save_Path(const QString& path);

// Check_Save_Path, and the extension .svg or .png (in any case), which
// chooses the picture's format.
QString Check_Plot_Path(const QString& path);

// Writes bytes to path as described above. Returns "" or the reason in one
// line, the system's reason included.
QString Save_File_Safely(const QString& path, const QByteArray& bytes);

// The picture as the bytes of an SVG (svg true) or a PNG; needs a
// QGuiApplication. Returns "" or the reason (memory that cannot be had).
QString Render_Plot_File(const Density_Picture& picture, bool svg, QByteArray& bytes);

// Writes the picture to path, the format taken from the extension (.svg or
// .png, in any case), through Save_File_Safely; needs a QGuiApplication.
// Returns an empty string on success, else the reason in one line (a file
// that cannot be written, an unknown extension).
QString Write_Plot_File(const Density_Picture& picture, const QString& path);

// The font the picture is drawn in outside a window.
QFont Plot_File_Font();
