#include "plot_file.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

QFont Plot_File_Font()
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(15);
    return font;
}

QString Write_Plot_File(const Density_Picture& picture, const QString& path)
{
    if (picture.df < 1)
        return QStringLiteral("自由度は 1 以上の整数です");
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        return QStringLiteral("図の形式はファイル名の拡張子 .svg か .png で選びます: %1").arg(path);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("%1 に書き込めません (%2)").arg(path, file.errorString());
    const QRectF bounds(QPointF(0, 0), QSizeF(Plot_File_Size));
    bool written = true;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        // CSS's 96 pixels to the inch, so that a browser shows the size in pixels.
        svg.setResolution(96);
        svg.setSize(Plot_File_Size);
        svg.setViewBox(bounds);
        svg.setTitle(QStringLiteral("カイ二乗分布 (自由度 %1)").arg(picture.df));
        QPainter painter;
        written = painter.begin(&svg);
        if (written) {
            Paint_Density(painter, bounds, picture, Plot_File_Font());
            written = painter.end();
        }
    } else {
        QImage image(Plot_File_Size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&image);
            Paint_Density(painter, bounds, picture, Plot_File_Font());
        }
        written = image.save(&file, "PNG");
    }
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        return QStringLiteral("%1 に書き込めません (%2)").arg(path, file.errorString());
    return {};
}
