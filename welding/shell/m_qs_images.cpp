#include "welding/shell/m_qs_images.h"

#include "platform/vcl/ImgList.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <future>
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
        // A picture drawn meanwhile in this thread stays the one handed out.
        for (auto it = drawnAhead.cbegin(); it != drawnAhead.cend(); ++it)
            if (!pixmaps.contains(it.key()))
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

// The SVG files of a folder of the resources, by name. A plain look at the
// names: a name filter would build a regular expression for each folder.
QStringList svgFilesOf(const QDir &folder)
{
    QStringList files;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
            files << name;
    return files;
}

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
    for (const QString &name : svgFilesOf(folder)) {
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

namespace {

// The program's icon, drawn at its sizes on a thread of its own from its
// first asking, and waited for only when a picture of it is wanted: the
// icon is set at the very start, where nothing shows it yet (a window's
// frame asks for it when the window is first shown).
class ApplicationIconEngine : public QIconEngine
{
public:
    ApplicationIconEngine() : m_drawn(std::make_shared<Drawn>())
    {
        try {
            m_drawn->images = std::async(std::launch::async, [] {
                QList<QImage> images;
                QSvgRenderer svg(kApplicationIconFile);
                if (svg.isValid())
                    for (const int size : kApplicationIconSizes)
                        images << render(svg, size);
                return images;
            });
        } catch (const std::system_error &) {
            // No thread to be had: drawn when first wanted.
        }
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : kApplicationIconSizes)
            sizes << QSize(size, size);
        return sizes;
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TessaroApplicationIcon"); }
    QIconEngine *clone() const override { return new ApplicationIconEngine(*this); }

private:
    struct Drawn
    {
        std::future<QList<QImage>> images;
        QIcon icon;
    };

    // The pictures as an icon of the drawn sizes, the same one for every
    // copy of the engine, made in the interface thread.
    const QIcon &icon()
    {
        Drawn &drawn = *m_drawn;
        if (drawn.icon.isNull()) {
            if (drawn.images.valid()) {
                for (const QImage &image : drawn.images.get())
                    drawn.icon.addPixmap(QPixmap::fromImage(image));
            } else {
                for (const QPixmap &picture : picturesOf(kApplicationIconFile, kApplicationIconSizes))
                    drawn.icon.addPixmap(picture);
            }
        }
        return drawn.icon;
    }

    std::shared_ptr<Drawn> m_drawn;
};

} // namespace

QIcon ApplicationIcon()
{
    initImageResources();
    QIcon &icon = drawnPictures()->applicationIcon;
    if (icon.isNull())
        icon = QIcon(new ApplicationIconEngine);
    return icon;
}

void BeginDrawingImageSets()
{
    initImageResources();
    DrawnPictures *pictures = drawnPictures();
    if (pictures->ahead.joinable())
        return;
    // The folders are looked through on the worker too; the program's icon
    // is drawn by its own engine.
    QHash<PictureKey, QImage> *drawn = &pictures->drawnAhead;
    try {
        pictures->ahead = std::thread([drawn] {
            const QDir root(QStringLiteral(":/images"));
            for (const QString &set : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                const QDir folder(root.filePath(set));
                for (const QString &name : svgFilesOf(folder)) {
                    const QString file = folder.filePath(name);
                    if (file == kApplicationIconFile)
                        continue;
                    QSvgRenderer svg(file);
                    if (svg.isValid())
                        for (const int size : kListSizes)
                            drawn->insert({file, size}, render(svg, size));
                }
            }
        });
    } catch (const std::system_error &) {
        // No thread to be had: each picture is drawn when first asked for.
    }
}
