#include "welding/shell/m_qs_images.h"

#include "platform/vcl/ImgList.h"

#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

static void initImageResources()
{
    Q_INIT_RESOURCE(m_qs_images);
}

namespace {

QPixmap render(QSvgRenderer &svg, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    return pixmap;
}

} // namespace

int LoadImageSet(TImageList *list, const QString &set, int size)
{
    if (!list)
        return 0;
    initImageResources();
    list->Clear();
    list->Width = size;
    list->Height = size;
    const QDir folder(QStringLiteral(":/images/") + set);
    int loaded = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        bool ok = false;
        const int index = QFileInfo(name).completeBaseName().toInt(&ok);
        if (!ok || index < 0)
            continue;
        QSvgRenderer svg(folder.filePath(name));
        if (!svg.isValid())
            continue;
        // Drawn once at the list's size and once at the other common size,
        // so a button that shows the list larger or smaller stays sharp.
        QIcon icon;
        icon.addPixmap(render(svg, size));
        icon.addPixmap(render(svg, size == 16 ? 32 : 16));
        while (list->Count() < index)
            list->Add(QIcon());
        list->Add(icon);
        ++loaded;
    }
    return loaded;
}

QIcon ApplicationIcon()
{
    initImageResources();
    // Drawn at the sizes title bars, task bars and dialogs ask for.
    QIcon icon;
    QSvgRenderer svg(QStringLiteral(":/images/app/tessaro.svg"));
    if (svg.isValid())
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            icon.addPixmap(render(svg, size));
    return icon;
}
