// Reads or writes one setting of the program, addressed by the same key
// syntax the program uses ("~\desktop", "HKEY_CURRENT_USER\...", ".", ...):
//
//   prgstate [--program FILE] [--file SETTINGS] get KEY NAME
//   prgstate [--program FILE] [--file SETTINGS] set KEY NAME VALUE
//
// By default the settings are those of the program "Tessaro" in the tool's
// own folder. "get" prints the value and exits with 1 when there is none;
// "set" exits with 1 when the value could not be written.
#include "common2/core/utlPrgState.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: prgstate [--program FILE] [--file SETTINGS] get KEY NAME\n"
                         "       prgstate [--program FILE] [--file SETTINGS] set KEY NAME VALUE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tessaro"));
    QString settingsFile;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return usage();
        if (option == QLatin1String("--program"))
            program = args.takeFirst();
        else if (option == QLatin1String("--file"))
            settingsFile = args.takeFirst();
        else
            return usage();
    }
    if (args.size() < 3)
        return usage();
    const QString command = args.at(0);

    InitializePrgStateFor(program);
    if (!settingsFile.isEmpty())
        PrgStateXMLFile = QDir::current().absoluteFilePath(settingsFile);

    // Only a write changes the files: each write saves at once, so the tool
    // never runs the program's end of run, which would rewrite the file.
    if (command == QLatin1String("get") && args.size() == 3) {
        QString value;
        if (!ReadPrgStateStr(args.at(1), args.at(2), value)) {
            std::fprintf(stderr, "prgstate: no value %s in %s\n", qPrintable(args.at(2)), qPrintable(args.at(1)));
            return 1;
        }
        std::printf("%s\n", value.toUtf8().constData());
        return 0;
    }
    if (command == QLatin1String("set") && args.size() == 4) {
        if (!WritePrgStateStr(args.at(1), args.at(2), args.at(3))) {
            std::fprintf(stderr, "prgstate: could not write %s in %s\n", qPrintable(args.at(2)),
                         qPrintable(args.at(1)));
            return 1;
        }
        return 0;
    }
    return usage();
}
