/*
 * Puts Qt PDF's view and document behind function pointers that know only a QWidget. After
 * createView each call finds the QPdfView again by a cast, so no state is kept here, and a widget
 * of another kind yields false, 0 or an empty value.
 */
#include "modules/pdfview/PdfViewModule.h"

#include "modules/ModuleGuard.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>

namespace {

QPdfDocument *documentOf(QWidget *view)
{
    auto *pdf = qobject_cast<QPdfView *>(view);
    return pdf ? pdf->document() : nullptr;
}

bool ready(QPdfDocument *doc)
{
    return doc && doc->status() == QPdfDocument::Status::Ready;
}

QWidget *createView(QWidget *parent)
{
    auto *view = new QPdfView(parent);
    // The document is the parent's, made after the view so that it goes
    // after it: a document closed under its view would tell a view half gone.
    view->setDocument(new QPdfDocument(parent));
    view->setPageMode(QPdfView::PageMode::MultiPage);
    return view;
}

bool load(QWidget *view, const QString &file)
{
    QPdfDocument *doc = documentOf(view);
    if (!doc)
        return false;
    // Closed first, so that after a failed load the former document is not still shown.
    doc->close();
    return doc->load(file) == QPdfDocument::Error::None;
}

void closeDocument(QWidget *view)
{
    if (QPdfDocument *doc = documentOf(view))
        doc->close();
}

int pageCount(QWidget *view)
{
    QPdfDocument *doc = documentOf(view);
    return ready(doc) ? doc->pageCount() : 0;
}

// Asks the view's navigator, not the document, so 0 can mean the first page as well as no view.
int currentPage(QWidget *view)
{
    auto *pdf = qobject_cast<QPdfView *>(view);
    return pdf ? pdf->pageNavigator()->currentPage() : 0;
}

QSizeF pagePointSize(QWidget *view, int page)
{
    QPdfDocument *doc = documentOf(view);
    return ready(doc) ? doc->pagePointSize(page) : QSizeF();
}

QImage render(QWidget *view, int page, const QSize &pixels)
{
    QPdfDocument *doc = documentOf(view);
    return ready(doc) ? doc->render(page, pixels) : QImage();
}

// The order must follow the struct: pageCount and currentPage share a signature, so swapping them
// would still compile.
const TPdfViewModule kTable{&createView, &load, &closeDocument, &pageCount, &currentPage, &pagePointSize, &render};

} // namespace

TESSARO_MODULE_ENTRY tessaro_pdfview_v1()
{
    return &kTable;
}
