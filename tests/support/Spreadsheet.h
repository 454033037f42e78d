#pragma once
// Reads a written workbook back with a spreadsheet reader we did not write
// (openpyxl, package python3-openpyxl): every cell of the first sheet, row by
// row, joined with "|". Empty when the reader could not open the file.
#include <QFile>
#include <QProcess>
#include <QString>

inline QString ReadFirstSheetCells(const QString &file, QString *error = nullptr)
{
    QProcess reader;
    reader.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print('|'.join(str(c.value) for row in ws.iter_rows() for c in row))"),
                  file});
    if (!reader.waitForFinished(30000))
        return QString();
    if (error)
        *error = QString::fromUtf8(reader.readAllStandardError());
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}
