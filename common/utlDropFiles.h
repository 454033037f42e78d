#pragma once
// Files dropped from the file manager on a control that offers
// IKvcDropFilesTarget: the dropped paths are collected (a dropped folder, on
// the user's word, with all its files) and handed to the control's
// kvcOnDropFiles event.
#include "common/utlDBCtrls.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;

// (control, file names); the list belongs to the caller.
using TkvcOnDropFilesProc = std::function<void(QObject *control, QStringList &fileNames)>;

// Set and get of kvcOnDropFiles, beside IKvcDropFilesTarget's SetAcceptFiles.
class IKvcDropFilesEvents
{
public:
    virtual ~IKvcDropFilesEvents() = default;
    virtual void SetkvcOnDropFiles(const TkvcOnDropFilesProc &proc) = 0;
    virtual TkvcOnDropFilesProc GetkvcOnDropFiles() const = 0;
};

// The local paths of a drag from the file manager (text/uri-list), in drop order.
QStringList DroppedFilesOf(const QMimeData *mime);

// The control's handler of a file drop: ignored unless the control offers
// both interfaces and its event is assigned. A folder asks "Do include all
// files from folder ..." and Yes adds its files; any other path is added as
// it is. The event receives what was collected even when collecting fails.
void HandleDropFilesMessage(QObject *control, const QStringList &droppedPaths);

// Adds every entry of the folder, depth first; sub-folders whose names begin
// with "." are skipped, and a folder already being searched (a link that
// leads back) is not searched again.
void CollectFolderFiles(QStringList &list, const QString &folder);
