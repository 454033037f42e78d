#pragma once
// The platform's file dialogs. In the program they show a QFileDialog; tests
// install a handler that answers in place of the user, so no test blocks.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

enum TSaveDialogOption : int {
    ofOverwritePrompt = 0x1,
    ofHideReadOnly = 0x2,
    ofPathMustExist = 0x4,
    ofEnableSizing = 0x8,
    ofFileMustExist = 0x10,
};

class TSaveDialog : public QObject
{
    Q_OBJECT
public:
    explicit TSaveDialog(QObject *owner = nullptr) : QObject(owner) {}

    QString DefaultExt;
    // The platform's filter: pairs of description and pattern, joined by "|".
    QString Filter;
    QString FileName;
    QString Title;
    int Options = ofOverwritePrompt | ofHideReadOnly;
    // The filter shown first and, after Execute, the one chosen (from 1). A
    // name given without an extension takes the chosen filter's; a handler
    // may choose another filter, as the user would.
    mutable int FilterIndex = 1;

    // The extension of a filter's first pattern ("*.tif" gives "tif"); empty
    // for a pattern such as "*.*".
    static QString FilterExtension(const QString &platformFilter, int index);

    // Asks for a file; True with FileName set when the user confirmed.
    bool Execute(QWidget *parent = nullptr);

    // The filter in Qt's form ("Text files (*.txt);;All files (*.*)").
    static QString QtFilter(const QString &platformFilter);

    // Answers in place of the user: return True and set fileName to confirm.
    using Handler = std::function<bool(const TSaveDialog &dialog, QString &fileName)>;
    static void setHandler(Handler handler);
};
