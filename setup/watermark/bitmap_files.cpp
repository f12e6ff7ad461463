#include "bitmap_files.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QVector>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace watermarkfiles {

namespace {

const QVector<QRgb> &greyRamp()
{
    static const QVector<QRgb> ramp = [] {
        QVector<QRgb> r(256);
        for (int i = 0; i < 256; ++i)
            r[i] = qRgb(i, i, i);
        return r;
    }();
    return ramp;
}

void say(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

}  // namespace

QSize templateSize(const QString &path, QString *why)
{
    QImageReader reader(path, "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        say(why, reader.errorString());
        return QSize();
    }
    if (size.width() > kMaxSide || size.height() > kMaxSide
        || qint64(size.width()) * size.height() > kMaxPixels) {
        say(why, QStringLiteral("picture of %1 x %2 pixels is too large").arg(size.width()).arg(size.height()));
        return QSize();
    }
    return size;
}

QImage loadTemplate(const QString &path, QString *why)
{
    if (!templateSize(path, why).isValid())
        return QImage();
    QImageReader reader(path, "bmp");
    QImage image;
    if (!reader.read(&image)) {
        say(why, reader.errorString());
        return QImage();
    }
    if (image.format() == QImage::Format_Indexed8 && image.colorTable() == greyRamp()) {
        // The same bytes seen as grey levels; the indexed picture keeps
        // them alive as long as the grey one lives.
        auto *owner = new QImage(std::move(image));
        return QImage(owner->bits(), owner->width(), owner->height(), owner->bytesPerLine(),
                      QImage::Format_Grayscale8, [](void *p) { delete static_cast<QImage *>(p); }, owner);
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

bool saveGreyBmp(const QString &path, const QImage &grey, QString *why)
{
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull()) {
        say(why, QStringLiteral("not an 8-bit greyscale picture"));
        return false;
    }
    // The grey bytes seen as palette indices (Qt's BMP writer takes 8-bit
    // indexed pictures as they are and converts greyscale ones by copying).
    // The writer only reads the bytes.
    QImage indexed(const_cast<uchar *>(grey.constBits()), grey.width(), grey.height(), grey.bytesPerLine(),
                   QImage::Format_Indexed8);
    indexed.setColorTable(greyRamp());
    indexed.setDotsPerMeterX(grey.dotsPerMeterX());
    indexed.setDotsPerMeterY(grey.dotsPerMeterY());

    // A new file beside the output, renamed over it when complete.  The
    // output may belong to another user (the last one to generate, or root
    // for the installed copies): the folder, not the file, lets every user
    // replace it.  The new name is created exclusively, so nothing a user
    // put in the folder is followed; a rename replaces a link, never its
    // target.
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        say(why, file.errorString());
        return false;
    }
    QImageWriter writer(&file, "bmp");
    if (!writer.write(indexed)) {
        say(why, writer.errorString());
        return false;
    }
    if (!file.flush() || ::fsync(file.handle()) != 0) {
        say(why, file.errorString());
        return false;
    }
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther)) {
        say(why, file.errorString());
        return false;
    }
    const QByteArray from = QFile::encodeName(file.fileName());
    file.close();
    if (::rename(from.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        say(why, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    file.setAutoRemove(false);   // it has become the output
    return true;
}

}  // namespace watermarkfiles
