/*
 * Prepares an export from a query to a spreadsheet and lets a test check the result from outside.
 * Setup builds the database file, connects to it, points the export at private folders and puts a
 * recording handler in place of the desktop's. A test then adds rows, runs the export on the
 * form's query, and passes the written file to a Python process that returns its contents as JSON.
 * Folders and handler are settings outside the fixture, so teardown must clear them before the
 * next test.
 */
#pragma once
// A window "w_werkstoff" with the query "wqry_werkstoff" over a real database
// file, the spreadsheet export's folders in the test's temporary folder, the
// desktop's file handler replaced by a list of what it was asked to open, and
// a reader of written workbooks that is not ours (openpyxl).
#include "CommonFixture.h"

#include "common/utlExcelGenerator.h"
#include "common2/adodb/mmStdADODB.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/win/Shell.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <memory>

class ExcelFixture : public CommonFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it checks the temporary folder and starts the common units that the
        // database services and the paths below build on.
        CommonFixture::SetUp();
        utlAbstractUserPermInitialise();
        utlAbstractBaseInitialise();
        utlMSJetBaseInitialise();
        mmStdADODBInitialise();
        path = temp.file(QStringLiteral("werkstoff.mdb"));
        JetDatabase db;
        db.open(path, QString(), true);
        db.executeNative(QStringLiteral(
            "CREATE TABLE qs_werkstoff (id INTEGER PRIMARY KEY, name TEXT(50) COLLATE JETTEXT, dicke DOUBLE,"
            " datum DATETIME, bemerkung MEMO)"));
        // The file is closed once the table exists, before the ADO connection opens it.
        db.close();
        conn = std::make_unique<TADOConnection>();
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        conn->Open();
        // The three folders are created before the export is told about them, and all disappear
        // with the temporary folder.
        QDir(temp.path()).mkpath(QStringLiteral("program"));
        QDir(temp.path()).mkpath(QStringLiteral("user"));
        QDir(temp.path()).mkpath(QStringLiteral("out"));
        SetExcelWizardFolders(temp.file(QStringLiteral("program")), temp.file(QStringLiteral("user")));
        SetExcelExportFolder(temp.file(QStringLiteral("out")));
        // The handler captures this fixture, so it must be removed before the fixture dies.
        // Returning true reports success to the caller although nothing is opened.
        SetShellOpenHandler([this](const QUrl &url) {
            opened.push_back(url.toLocalFile());
            return true;
        });
        makeForm();
    }
    void TearDown() override
    {
        SetShellOpenHandler(nullptr);
        SetExcelWizardFolders(QString(), QString());
        SetExcelExportFolder(QString());
        // The query belongs to the form and points to the connection, so the form goes first; the
        // services stop only after both, in reverse order of their start.
        form.reset();
        conn.reset();
        mmStdADODBFinalise();
        utlMSJetBaseFinalise();
        utlAbstractBaseFinalise();
        utlAbstractUserPermFinalise();
        CommonFixture::TearDown();
    }

    void insertRows(const QStringList &values)
    {
        JetDatabase db;
        db.open(path, QString(), false);
        // Each string is a complete value list for the five columns, quotes included:
        // "1,'S355',2.5,NULL,NULL" is placed between the brackets as it stands. Escaping is up to
        // the caller.
        for (const QString &v : values)
            db.executeNative(QStringLiteral("INSERT INTO qs_werkstoff VALUES (") + v + QLatin1Char(')'));
        db.close();
    }

    void makeForm()
    {
        // Calling this again deletes the previous form together with its query, so pointers taken
        // from it earlier become invalid. The query is left closed; a test opens it after
        // inserting its rows.
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("w_werkstoff"));
        query = new TADOQuery(form.get());
        query->setObjectName(QStringLiteral("wqry_werkstoff"));
        query->SetConnection(conn.get());
        query->SetSQLText(QStringLiteral("SELECT id, name, dicke, datum, bemerkung FROM qs_werkstoff ORDER BY id"));
    }

    // The workbook as openpyxl reads it: sheets, cells (value, type, number
    // format, bold, fill) and column widths.
    QJsonObject readWorkbook(const QString &file)
    {
        // With -c the file name arrives as sys.argv[1]. Dates are turned into ISO text because
        // JSON has no date type; the "date" flag still tells them from strings. Cells come from
        // the first sheet only, and "fill" is empty unless the fill is solid.
        static const char *script = R"PY(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames}
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.isoformat()
        cells.append({"value": v, "type": c.data_type, "format": c.number_format, "date": c.is_date,
                      "bold": bool(c.font and c.font.b),
                      "fill": (c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else "")})
    rows.append(cells)
out["rows"] = rows
out["max_row"] = ws.max_row
out["widths"] = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps(out))
)PY";
        QProcess p;
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        p.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), file});
        // A missing interpreter, a run over 60 seconds and a script error all end here. The
        // failure is recorded but the test continues with an empty object.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << "openpyxl could not read " << file.toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    // Both indexes count from zero, so B3 is cell(book, 2, 1). A position outside the sheet gives
    // an empty object, not a crash.
    static QJsonObject cell(const QJsonObject &book, int row, int col)
    {
        return book.value(QStringLiteral("rows")).toArray().at(row).toArray().at(col).toObject();
    }

    QString path;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<QWidget> form;
    TADOQuery *query = nullptr;
    // Local paths in the order they were requested.
    std::vector<QString> opened;
};
