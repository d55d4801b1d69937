#include "plot_file.h"

#include "label.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSvgGenerator>

namespace {

QString System_Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString Cannot_Write(const QString& path, const QString& reason)
{
    return QStringLiteral("%1 に書き込めません (%2)").arg(path, reason);
}

// The file a path names once every symbolic link on its end is followed; a
// link to nowhere names the file it would create. Empty when the links go
// round in circles.
QString Resolved_Path(const QString& path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink(); ++hops) {
        if (hops == 40)
            return {};
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// What stat says of the target: absent, a regular file, a folder, or
// something else (a device, a FIFO, a socket).
enum class Kind { Absent, Regular, Folder, Other };

Kind Kind_Of(const QString& path, int& error)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        error = errno;
        return Kind::Absent;
    }
    if (S_ISREG(st.st_mode))
        return Kind::Regular;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return Kind::Other;
}

// Writes every byte to fd; returns 0 or the errno of the failure.
int Write_All(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        left -= n;
    }
    return 0;
}

// Writes every byte to a target that is not a regular file, in place; path
// is the name the user gave.
QString Write_In_Place(const QString& path, const QString& target, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Cannot_Write(path, System_Reason(errno));
    if (const int error = Write_All(fd, bytes); error != 0) {
        ::close(fd);
        return Cannot_Write(path, System_Reason(error));
    }
    if (::close(fd) != 0 && errno != EINTR)
        return Cannot_Write(path, System_Reason(errno));
    return {};
}

// A regular file or a new one: the bytes go to a file without a name in the
// target's folder (O_TMPFILE), which gets a temporary name only once it is
// complete and on the disk and is then renamed over the target, so that
// nothing half written is ever seen under any name; where the file system
// has no O_TMPFILE, a hidden temporary name from the start. A file replaced
// keeps its permissions.
QString Replace_Regular(const QString& path, const QString& target, const QByteArray& bytes)
{
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray final_name = QFile::encodeName(target);
    struct stat old {};
    const bool replacing = ::stat(final_name.constData(), &old) == 0;

    bool named = false;
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    QByteArray temp_name;
    const auto new_temp_name = [&] {
        temp_name = folder + "/." + QFile::encodeName(info.fileName()) + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36);
    };
    if (fd < 0) {
        for (int tries = 0; fd < 0 && tries < 100; ++tries) {
            new_temp_name();
            fd = ::open(temp_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            return Cannot_Write(path, System_Reason(errno));
        named = true;
    }
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        if (named)
            ::unlink(temp_name.constData());
        return Cannot_Write(path, System_Reason(error));
    };
    if (const int error = Write_All(fd, bytes); error != 0)
        return fail(error);
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (!named) {
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
        for (int tries = 0; !named && tries < 100; ++tries) {
            new_temp_name();
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, temp_name.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                named = true;
            else if (errno != EEXIST)
                return fail(errno);
        }
        if (!named)
            return fail(EEXIST);
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temp_name.constData(), final_name.constData()) != 0)
        return fail(errno);
    return {};
}

}  // namespace

QFont Plot_File_Font()
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(15);
    return font;
}

QString Check_Save_Path(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("ファイル名がありません");
    const QString target = Resolved_Path(path);
    if (target.isEmpty())
        return Cannot_Write(path, System_Reason(ELOOP));
    int error = 0;
    const QByteArray name = QFile::encodeName(target);
    switch (Kind_Of(target, error)) {
    case Kind::Folder:
        return QStringLiteral("%1 はフォルダです").arg(path);
    case Kind::Other:
        if (::access(name.constData(), W_OK) != 0)
            return Cannot_Write(path, System_Reason(errno));
        return {};
    case Kind::Regular:
        // Renaming over a file that may not be written would get round
        // its protection.
        if (::access(name.constData(), W_OK) != 0)
            return Cannot_Write(path, System_Reason(errno));
        break;
    case Kind::Absent:
        if (error != ENOENT)
            return Cannot_Write(path, System_Reason(error));
        break;
    }
    // The temporary file is made in the target's folder.
    const QString folder = QFileInfo(target).absolutePath();
    if (path.endsWith(u'/'))
        return QStringLiteral("%1 はフォルダです").arg(path);
    switch (Kind_Of(folder, error)) {
    case Kind::Folder:
        break;
    case Kind::Absent:
        if (error == ENOENT)
            return QStringLiteral("フォルダ %1 がありません").arg(folder);
        return Cannot_Write(path, System_Reason(error));
    default:
        return QStringLiteral("%1 はフォルダではありません").arg(folder);
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return Cannot_Write(path, System_Reason(errno));
    return {};
}

QString Check_Plot_Path(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        return QStringLiteral("図の形式はファイル名の拡張子 .svg か .png で選びます: %1").arg(path);
    return Check_Save_Path(path);
}

QString Save_File_Safely(const QString& path, const QByteArray& bytes)
{
    const QString reason = Check_Save_Path(path);
    if (!reason.isEmpty())
        return reason;
    const QString target = Resolved_Path(path);
    int error = 0;
    if (Kind_Of(target, error) == Kind::Other)
        return Write_In_Place(path, target, bytes);

    return Replace_Regular(path, target, bytes);
}

QString Render_Plot_File(const Density_Picture& picture, bool svg, QByteArray& bytes)
{
    if (!(picture.df > 0) || !std::isfinite(picture.df))
        return QStringLiteral("自由度は 0 より大きい有限の数です");
    if (!Picture_Can_Show(picture.df))
        return QStringLiteral("自由度が大きすぎて図を描けません (1E30 ほどまで)");
    const QString no_memory = QStringLiteral("図を描けません (%1)").arg(System_Reason(ENOMEM));
    try {
        bytes.clear();
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return no_memory;
        const QRectF bounds(QPointF(0, 0), QSizeF(Plot_File_Size));
        if (svg) {
            QSvgGenerator generator;
            generator.setOutputDevice(&buffer);
            // CSS's 96 pixels to the inch, so that a browser shows the size in pixels.
            generator.setResolution(96);
            generator.setSize(Plot_File_Size);
            generator.setViewBox(bounds);
            generator.setTitle(QStringLiteral("カイ二乗分布 (自由度 %1)")
                                   .arg(QString::fromStdString(Format_Label(
                                       Label_Of_Extended(picture.df, Default_Digits), "."))));
            QPainter painter;
            if (!painter.begin(&generator))
                return no_memory;
            Paint_Density(painter, bounds, picture, Plot_File_Font());
            if (!painter.end())
                return no_memory;
        } else {
            QImage image(Plot_File_Size, QImage::Format_ARGB32_Premultiplied);
            // An image whose pixels could not be had is null.
            if (image.isNull())
                return no_memory;
            QPainter painter;
            if (!painter.begin(&image))
                return no_memory;
            Paint_Density(painter, bounds, picture, Plot_File_Font());
            if (!painter.end())
                return no_memory;
            if (!image.save(&buffer, "PNG"))
                return no_memory;
        }
        buffer.close();
        if (bytes.isEmpty())
            return no_memory;
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return no_memory;
    }
    return {};
}

QString Write_Plot_File(const Density_Picture& picture, const QString& path)
{
    const QString reason = Check_Plot_Path(path);
    if (!reason.isEmpty())
        return reason;
    QByteArray bytes;
    const QString why = Render_Plot_File(
        picture, QFileInfo(path).suffix().toLower() == QLatin1String("svg"), bytes);
    if (!why.isEmpty())
        return why;
    return Save_File_Safely(path, bytes);
}
