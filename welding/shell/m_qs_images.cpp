#include "welding/shell/m_qs_images.h"

#include "platform/vcl/ImgList.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <initializer_list>
#include <optional>
#include <system_error>
#include <thread>

static void initImageResources()
{
    Q_INIT_RESOURCE(m_qs_images);
}

namespace {

// Drawn on an image, so that a worker thread may draw too.
QImage render(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

using PictureKey = QPair<QString, int>;

// Each picture is read and drawn once at a size in a run: the lists of one
// set at both sizes, and the program's icon asked for again, share what was
// drawn. The pictures go with the application object.
struct DrawnPictures
{
    QHash<PictureKey, QPixmap> pixmaps;
    QIcon applicationIcon;
    // The pictures drawn ahead, reached only after the worker has ended.
    std::thread ahead;
    QHash<PictureKey, QImage> drawnAhead;

    ~DrawnPictures()
    {
        if (ahead.joinable())
            ahead.join();
    }
    void takeDrawnAhead()
    {
        if (!ahead.joinable())
            return;
        ahead.join();
        for (auto it = drawnAhead.cbegin(); it != drawnAhead.cend(); ++it)
            pixmaps.insert(it.key(), QPixmap::fromImage(it.value()));
        drawnAhead.clear();
    }
};

DrawnPictures *drawnPictures()
{
    static DrawnPictures *drawn = nullptr;
    if (!drawn) {
        drawn = new DrawnPictures;
        qAddPostRoutine([] {
            delete drawn;
            drawn = nullptr;
        });
    }
    return drawn;
}

const QString kApplicationIconFile = QStringLiteral(":/images/app/tessaro.svg");
// The sizes title bars, task bars and dialogs ask the program's icon for.
constexpr std::initializer_list<int> kApplicationIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
// A list's pictures are drawn at its size and at the other common size.
constexpr std::initializer_list<int> kListSizes = {16, 32};

// The file's picture at each of `sizes`, drawn where not drawn before; none
// when the file is no picture.
QList<QPixmap> picturesOf(const QString &file, std::initializer_list<int> sizes)
{
    DrawnPictures *pictures = drawnPictures();
    pictures->takeDrawnAhead();
    QHash<PictureKey, QPixmap> &drawn = pictures->pixmaps;
    std::optional<QSvgRenderer> svg;
    QList<QPixmap> answer;
    for (const int size : sizes) {
        auto it = drawn.constFind({file, size});
        if (it == drawn.constEnd()) {
            if (!svg) {
                svg.emplace(file);
                if (!svg->isValid())
                    return {};
            }
            it = drawn.insert({file, size}, QPixmap::fromImage(render(*svg, size)));
        }
        answer << *it;
    }
    return answer;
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
        // Drawn once at the list's size and once at the other common size,
        // so a button that shows the list larger or smaller stays sharp.
        const QList<QPixmap> pictures = picturesOf(folder.filePath(name), {size, size == 16 ? 32 : 16});
        if (pictures.isEmpty())
            continue;
        QIcon icon;
        for (const QPixmap &picture : pictures)
            icon.addPixmap(picture);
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
    QIcon &icon = drawnPictures()->applicationIcon;
    if (icon.isNull())
        for (const QPixmap &picture : picturesOf(kApplicationIconFile, kApplicationIconSizes))
            icon.addPixmap(picture);
    return icon;
}

void BeginDrawingImageSets()
{
    initImageResources();
    DrawnPictures *pictures = drawnPictures();
    if (pictures->ahead.joinable())
        return;
    QList<QPair<QString, QList<int>>> files;
    const QDir root(QStringLiteral(":/images"));
    for (const QString &set : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(root.filePath(set));
        for (const QString &name : folder.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
            const QString file = folder.filePath(name);
            if (!pictures->pixmaps.contains({file, 16}))
                files.append({file, QList<int>(file == kApplicationIconFile ? kApplicationIconSizes : kListSizes)});
        }
    }
    QHash<PictureKey, QImage> *drawn = &pictures->drawnAhead;
    try {
        pictures->ahead = std::thread([files, drawn] {
            for (const auto &[file, sizes] : files) {
                QSvgRenderer svg(file);
                if (svg.isValid())
                    for (const int size : sizes)
                        drawn->insert({file, size}, render(svg, size));
            }
        });
    } catch (const std::system_error &) {
        // No thread to be had: each picture is drawn when first asked for.
    }
}
