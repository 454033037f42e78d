// appicon: draws the program's icon from its SVG at the sizes of the
// desktop's icon theme, as <folder>/<n>x<n>/apps/<name>.png, and puts the
// SVG itself into <folder>/scalable/apps/<name>.svg (the hicolor layout the
// machine-wide set-up copies into /usr/share/icons/hicolor).
//
//   appicon ICON.svg FOLDER NAME
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        err << "usage: appicon ICON.svg FOLDER NAME\n";
        return 2;
    }
    const QString svgFile = args[1];
    const QDir folder(args[2]);
    const QString name = args[3];
    QSvgRenderer svg(svgFile);
    if (!svg.isValid()) {
        err << "appicon: " << svgFile << " is no SVG picture\n";
        return 1;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString sub = QStringLiteral("%1x%1/apps").arg(size);
        if (!folder.mkpath(sub)) {
            err << "appicon: cannot make " << folder.filePath(sub) << "\n";
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter);
        }
        const QString file = folder.filePath(sub + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!image.save(file, "PNG")) {
            err << "appicon: cannot write " << file << "\n";
            return 1;
        }
    }
    const QString scalable = QStringLiteral("scalable/apps");
    const QString copy = folder.filePath(scalable + QLatin1Char('/') + name + QStringLiteral(".svg"));
    folder.mkpath(scalable);
    QFile::remove(copy);
    if (!QFile::copy(svgFile, copy)) {
        err << "appicon: cannot write " << copy << "\n";
        return 1;
    }
    return 0;
}
