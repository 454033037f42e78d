// viewer_demo [FILE]: shows FILE in the document viewer frame; "Open..." picks
// another one, and a file dropped on the frame is shown too.
#include "common/Tf_com_viewer_frame.h"
#include "common/utlEmlViewHandler.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    // The window lives on the stack and, as parent, owns the button, frame and layout, so none of
    // them is deleted by hand.
    QApplication app(argc, argv);
    utlEmlViewHandler_Initialize();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tessaro document viewer"));
    auto *layout = new QVBoxLayout(&window);
    auto *open = new QPushButton(QStringLiteral("Open..."), &window);
    auto *frame = new Tf_com_viewer_frame(&window);
    frame->setObjectName(QStringLiteral("f_viewer"));
    // Both results come back through the references newFile and ext, which the call fills in.
    frame->kvcGetKnownTypeFile = [](QObject *, const QString &file, TkvcGetKnownTypeFileFunContext, QString &newFile,
                                    QString &ext) { return ViewHandlerGetKnownTypeFile(file, 2, newFile, ext); };
    // Of several files dropped together only the first is shown; the check keeps first() off an
    // empty list.
    frame->SetkvcOnDropFiles([frame](QObject *, QStringList &files) {
        if (!files.isEmpty())
            frame->LoadFile(files.first());
    });
    frame->SetAcceptFiles(true);
    layout->addWidget(open);
    layout->addWidget(frame, 1);
    // A cancelled dialog returns an empty name, and the current document then stays. With the
    // frame as context object, the connection ends when the frame is destroyed.
    QObject::connect(open, &QPushButton::clicked, frame, [frame, &window] {
        const QString file = QFileDialog::getOpenFileName(&window, QStringLiteral("Open document"));
        if (!file.isEmpty())
            frame->LoadFile(file);
    });
    if (argc > 1)
        frame->LoadFile(QString::fromLocal8Bit(argv[1]));
    window.resize(1000, 750);
    window.show();
    const int rc = app.exec();
    // Pairs with the Initialize call above and must wait until the event loop has ended.
    utlEmlViewHandler_Finalize();
    return rc;
}
