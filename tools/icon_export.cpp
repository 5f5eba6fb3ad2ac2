// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the main icon as a PNG for the desktop's icon theme, enlarged by a
// whole factor with every source pixel repeated, so that no size is blurred.
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.xpm OUTPUT.png SIZE\n", argv[0]);
        return 2;
    }
    const QImage source = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (source.isNull() || source.width() != source.height()) {
        std::fprintf(stderr, "%s: cannot read a square image from %s\n", argv[0], argv[1]);
        return 1;
    }
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(argv[3]).toInt(&isNumber);
    if (!isNumber || size < source.width() || size % source.width() != 0) {
        std::fprintf(stderr, "%s: %s is no whole multiple of the icon's %d pixels\n", argv[0], argv[3],
                     source.width());
        return 1;
    }
    // At a whole factor the fast transformation repeats each pixel exactly.
    const QImage scaled = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
