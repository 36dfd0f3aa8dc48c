// Writes each picture of an .ico file as a PNG where the desktop's icon
// theme looks for it: <folder>/<size>x<size>/apps/<name>.png. The build runs
// it on the program's icon, so the installed icons are the very pictures the
// windows show.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s picture.ico folder name\n", qPrintable(args.value(0)));
        return 2;
    }
    QImageReader reader(args.at(1));
    int written = 0;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull() || image.width() != image.height())
            continue;
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(image.width());
        if (!QDir().mkpath(folder) || !image.save(folder + QLatin1Char('/') + args.at(3) + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "%s: no square picture read (%s)\n", qPrintable(args.at(1)),
                     qPrintable(reader.errorString()));
        return 1;
    }
    return 0;
}
