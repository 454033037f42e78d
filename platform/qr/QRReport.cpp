/*
 * Turns a report's bands, controls and records into recorded pages, then hands them to a preview,
 * a printer or an export filter. Prepare builds a run object that sorts the bands by role, walks
 * the records and places bands at a running vertical position, breaking the page when space runs
 * out. The run writes into the report's own printer object, whose canvas points at the newest
 * page, so a page must be started before a band is drawn. Groups open before a record prints and
 * close once their value changes or the data ends. A composite report prepares its members in turn
 * and joins their page lists.
 */
#include "platform/qr/QRReport.h"

#include "platform/qr/QRExport.h"
#include "platform/qr/QROutput.h"

#include <algorithm>
#include <set>

#include <QScopeGuard>

// --- page setup -------------------------------------------------------------------

void TQRPageSetup::SetPaperSize(TQRPaperSize size)
{
    PaperSize = size;
    // Sizes are portrait millimetres. Custom leaves Width and Length as they are, so the caller's
    // own values survive.
    switch (size) {
    case A3:
        Width = 297;
        Length = 420;
        break;
    case A4:
        Width = 210;
        Length = 297;
        break;
    case A5:
        Width = 148;
        Length = 210;
        break;
    case B5:
        Width = 182;
        Length = 257;
        break;
    case Letter:
        Width = 215.9;
        Length = 279.4;
        break;
    case Legal:
        Width = 215.9;
        Length = 355.6;
        break;
    case Custom: break;
    }
}

QSizeF TQRPageSetup::OrientedSize() const
{
    // Named sizes are sorted into short and long side, so A4 gives 210 x 297 in portrait and 297 x
    // 210 in landscape even if Width and Length were swapped.
    const double shortSide = std::min(Width, Length), longSide = std::max(Width, Length);
    // A custom size is taken as entered: 200 x 100 stays 200 wide in portrait and becomes 100
    // wide, 200 high in landscape.
    if (PaperSize == Custom)
        return Orientation == poLandscape ? QSizeF(Length, Width) : QSizeF(Width, Length);
    return Orientation == poLandscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
}

// --- printer object ------------------------------------------------------------------

std::shared_ptr<TQRPage> TQRPrinter::Page(int number) const
{
    // Page numbers start at 1, while the list starts at 0; a number out of range gives null.
    if (number < 1 || number > m_pages.size())
        return nullptr;
    return m_pages.at(number - 1);
}

// Takes over finished pages from elsewhere, as the composite report does. The canvas is detached
// because nothing more is to be drawn on them.
void TQRPrinter::SetPages(const TQRPageList &pages)
{
    m_pages = pages;
    m_pageNumber = 0;
    m_complete = true;
    m_canvas.SetPage(nullptr);
}

// --- printable base --------------------------------------------------------------------

TQRPrintable::TQRPrintable(QObject *parent) : QObject(parent) {}

void TQRPrintable::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

// Climbs the QObject parents to the nearest band, so a control nested inside another object still
// finds its band; null when there is none.
TQRCustomBand *TQRPrintable::ParentBand() const
{
    for (QObject *p = parent(); p; p = p->parent())
        if (auto *b = qobject_cast<TQRCustomBand *>(p))
            return b;
    return nullptr;
}

TQuickRep *TQRPrintable::ParentReport() const
{
    for (QObject *p = parent(); p; p = p->parent())
        if (auto *r = qobject_cast<TQuickRep *>(p))
            return r;
    return nullptr;
}

TQRPrinter *TQRPrintable::QRPrinter() const
{
    TQuickRep *r = ParentReport();
    return r ? r->QRPrinter() : nullptr;
}

// Null for a control that is not below a report, so callers have to check before drawing.
TQRCanvas *TQRPrintable::Canvas() const
{
    TQRPrinter *p = QRPrinter();
    return p ? p->Canvas() : nullptr;
}

void TQRPrintable::Print(double, double) {}

// Mixes two units on purpose: the offsets are millimetres on the paper, the control's bounds are
// design pixels, and both end up in page units of 0.1 mm. A negative height means the control's
// own Height; a stretched control can pass its real one.
QRectF TQRPrintable::PageRect(double ofsX, double ofsY, int height) const
{
    const double h = height < 0 ? Height : height;
    return QRectF(QRMMToPageUnits(ofsX) + QRPixelsToPageUnits(Left), QRMMToPageUnits(ofsY) + QRPixelsToPageUnits(Top),
                  QRPixelsToPageUnits(Width), QRPixelsToPageUnits(h));
}

// Draws the chosen sides as separate lines and puts the canvas pen back afterwards, so the next
// item does not inherit the frame's pen.
static void drawFrame(TQRCanvas *canvas, const TQRFrame &frame, const QRectF &box)
{
    if (!canvas || !frame.AnyFrame() || frame.Color == clNone)
        return;
    const TQRPen old = canvas->Pen;
    canvas->Pen.Color = frame.Color;
    canvas->Pen.Width = frame.Width;
    canvas->Pen.Style = frame.Style;
    if (frame.DrawTop)
        canvas->Line(box.left(), box.top(), box.right(), box.top());
    if (frame.DrawBottom)
        canvas->Line(box.left(), box.bottom(), box.right(), box.bottom());
    if (frame.DrawLeft)
        canvas->Line(box.left(), box.top(), box.left(), box.bottom());
    if (frame.DrawRight)
        canvas->Line(box.right(), box.top(), box.right(), box.bottom());
    canvas->Pen = old;
}

void TQRPrintable::PrintFrameAndBackground(const QRectF &box)
{
    TQRCanvas *canvas = Canvas();
    if (!canvas)
        return;
    // The background goes down before the frame, as a later filling would cover the frame lines.
    if (!Transparent && Color != clNone) {
        const TQRBrush old = canvas->Brush;
        canvas->Brush.Color = Color;
        canvas->Brush.Style = Qt::SolidPattern;
        canvas->FillRect(box);
        canvas->Brush = old;
    }
    drawFrame(canvas, Frame, box);
}

// --- bands -----------------------------------------------------------------------------

TQRCustomBand::TQRCustomBand(QObject *parent, TQRBandType type) : QObject(parent), BandType(type) {}

TQuickRep *TQRCustomBand::ParentReport() const
{
    for (QObject *p = parent(); p; p = p->parent())
        if (auto *r = qobject_cast<TQuickRep *>(p))
            return r;
    return nullptr;
}

QList<TQRPrintable *> TQRCustomBand::Controls() const
{
    // Direct children only: printables nested inside another control are not listed, so the band
    // does not print them itself.
    return findChildren<TQRPrintable *>(QString(), Qt::FindDirectChildrenOnly);
}

TQRChildBand *TQRCustomBand::ChildBand() const
{
    TQuickRep *r = ParentReport();
    if (!r)
        return nullptr;
    // The link is held by the child, so the whole report is searched for a child band naming this
    // one; the first match wins.
    for (TQRChildBand *c : r->findChildren<TQRChildBand *>())
        if (c->ParentBand == this)
            return c;
    return nullptr;
}

int TQRCustomBand::Width() const
{
    TQuickRep *r = ParentReport();
    // The width follows the paper and margins rather than a stored value, in whole pixels with the
    // fraction cut off; 0 outside a report.
    return r ? int(QRMMToPixels(r->ContentWidthMM())) : 0;
}

TQRChildBand::TQRChildBand(QObject *parent, TQRCustomBand *parentBand)
    : TQRCustomBand(parent, rbChild), ParentBand(parentBand)
{}

TQRGroup::TQRGroup(QObject *parent) : TQRCustomBand(parent, rbGroupHeader) {}

TQRSubDetail::TQRSubDetail(QObject *parent) : TQRCustomBand(parent, rbSubDetail) {}

// --- the report run ------------------------------------------------------------------

class TQRReportRun
{
public:
    TQRReportRun(TQuickRep &report, TQRDestination destination) : rep(report), pr(report.m_printer), dest(destination)
    {}

    void Execute();

private:
    // One group level during a run. The value is the expression's result when the group was last
    // opened, and later records are compared with it. The vector runs from the outermost group to
    // the innermost, in band order.
    struct GroupState
    {
        TQRGroup *group = nullptr;
        std::unique_ptr<TQREvaluator> eval;
        TQRValue value;
        bool open = false;
    };

    void classify();
    void startPage();
    void endPage(bool last);
    void breakPage();
    bool printBand(TQRCustomBand *band, bool fixed = false);
    void drawBand(TQRCustomBand *band, double y, double heightMM);
    double bandHeightMM(TQRCustomBand *band) const;
    void printRecord();
    void runSubDetail(TQRSubDetail *sub);
    void openGroups();
    void closeChangedGroups(IQRDataSource *ds);
    void closeGroupsFrom(int index);
    bool groupValueChanged(GroupState &g) const;
    void updateLevel(QObject *level);
    void fillPageCount();

    TQuickRep &rep;
    TQRPrinter &pr;
    TQRDestination dest;
    QSizeF pageSize;
    // Both positions are millimetres from the paper's top: where the next band goes, and the
    // lowest point the body may reach.
    double curY = 0;
    double limitY = 0;
    bool bodyUsed = false;    // a band of the body is on the page (headers do not count)
    bool titleOnPage = false; // the title is: a band that does not fit after it moves on
    TQRCustomBand *title = nullptr, *pageHeader = nullptr, *pageFooter = nullptr, *columnHeader = nullptr,
                  *detail = nullptr, *summary = nullptr;
    std::vector<GroupState> groups;
    QList<TQRSubDetail *> subs;
    // Controls by the data level whose records they follow (the report or a sub-detail).
    std::map<QObject *, QList<TQRPrintable *>> levelControls;
};

void TQRReportRun::classify()
{
    // Footers of groups and headers and footers of sub-details are gathered first, because they
    // print only through their owner. Without this pass one of them could land in a general slot
    // below and print there as well.
    std::set<TQRCustomBand *> owned;
    const QList<TQRCustomBand *> bands = rep.Bands();
    for (TQRCustomBand *b : bands) {
        if (auto *g = qobject_cast<TQRGroup *>(b)) {
            if (g->FooterBand)
                owned.insert(g->FooterBand);
        } else if (auto *s = qobject_cast<TQRSubDetail *>(b)) {
            if (s->HeaderBand)
                owned.insert(s->HeaderBand);
            if (s->FooterBand)
                owned.insert(s->FooterBand);
        }
    }
    for (TQRCustomBand *b : bands) {
        if (qobject_cast<TQRChildBand *>(b) || owned.count(b))
            continue;
        if (auto *g = qobject_cast<TQRGroup *>(b)) {
            // A group joins the run when it has no Master or the report itself is its Master. Its
            // expression is prepared once here and evaluated again for the records.
            if (!g->Master || g->Master == &rep) {
                GroupState st;
                st.group = g;
                st.eval = std::make_unique<TQREvaluator>();
                st.eval->Prepare(g->Expression);
                groups.push_back(std::move(st));
            }
            continue;
        }
        if (auto *s = qobject_cast<TQRSubDetail *>(b)) {
            subs << s;
            continue;
        }
        TQRCustomBand **slot = nullptr;
        switch (b->BandType) {
        case rbTitle: slot = &title; break;
        case rbPageHeader: slot = &pageHeader; break;
        case rbPageFooter: slot = &pageFooter; break;
        case rbColumnHeader: slot = &columnHeader; break;
        case rbDetail: slot = &detail; break;
        case rbSummary: slot = &summary; break;
        default: break;
        }
        // The first band of a type takes the slot; later ones of the same type are not printed
        // through it.
        if (slot && !*slot)
            *slot = b;
    }
    // Data level of every band: a sub-detail's own band, header and footer
    // (and their child bands) follow the sub-detail's records.
    std::map<TQRCustomBand *, QObject *> levelOf;
    for (TQRSubDetail *s : subs) {
        levelOf[s] = s;
        if (s->HeaderBand)
            levelOf[s->HeaderBand] = s;
        if (s->FooterBand)
            levelOf[s->FooterBand] = s;
    }
    auto levelFor = [&](TQRCustomBand *b) -> QObject * {
        // A child band takes the level of the band it hangs from, however long the chain. The
        // limit of 100 steps ends the walk if child bands refer to each other in a circle; such
        // bands count as the report's.
        for (int guard = 0; b && guard < 100; ++guard) {
            auto it = levelOf.find(b);
            if (it != levelOf.end())
                return it->second;
            auto *c = qobject_cast<TQRChildBand *>(b);
            b = c ? c->ParentBand.data() : nullptr;
        }
        return &rep;
    };
    for (TQRCustomBand *b : bands)
        for (TQRPrintable *c : b->Controls())
            levelControls[levelFor(b)] << c;
}

// The band grows to hold its stretching controls but never shrinks below its design height. With
// Height 40 and a stretching control at Top 10 that needs 50 pixels, the band is 60 pixels high.
double TQRReportRun::bandHeightMM(TQRCustomBand *band) const
{
    int h = band->Height;
    for (TQRPrintable *c : band->Controls())
        if (c->Enabled && c->Stretches())
            h = std::max(h, c->Top + c->NeededHeight());
    return QRPixelsToMM(std::max(0, h));
}

void TQRReportRun::drawBand(TQRCustomBand *band, double y, double heightMM)
{
    const double x = rep.Page.LeftMargin;
    TQRCanvas *canvas = pr.Canvas();
    const QRectF box(QRMMToPageUnits(x), QRMMToPageUnits(y), QRMMToPageUnits(rep.ContentWidthMM()),
                     QRMMToPageUnits(heightMM));
    // White counts as no filling, the same as clNone, so no item is recorded for it.
    if (band->Color != clWhite && band->Color != clNone) {
        const TQRBrush old = canvas->Brush;
        canvas->Brush.Color = band->Color;
        canvas->Brush.Style = Qt::SolidPattern;
        canvas->FillRect(box);
        canvas->Brush = old;
    }
    for (TQRPrintable *c : band->Controls())
        if (c->Enabled)
            c->Print(x, y);
    // The frame comes after the controls so that their backgrounds do not paint over its lines.
    drawFrame(canvas, band->Frame, box);
}

// Prints a band at curY and moves curY below it, then does the same for its child band. Null or
// disabled bands are accepted and give false, so callers pass optional bands unchecked. With
// `fixed`, the band neither breaks the page nor counts as body; startPage relies on this, since a
// break inside a header would start another page from within startPage.
bool TQRReportRun::printBand(TQRCustomBand *band, bool fixed)
{
    if (!band || !band->Enabled)
        return false;
    bool print = true;
    if (band->BeforePrint)
        band->BeforePrint(band, print);
    // The handler may refuse through its argument or by disabling the band. AfterPrint is still
    // told, with false, and the child band is skipped along with its parent.
    if (!print || !band->Enabled) {
        if (band->AfterPrint)
            band->AfterPrint(band, false);
        return false;
    }
    // Measured after BeforePrint, so changes the handler makes to the controls count towards the
    // height.
    const double h = bandHeightMM(band);
    if (!fixed) {
        // A requested or forced break takes effect only when a body band is already on the page,
        // so it cannot leave an empty page behind. The request is cleared either way, and before
        // breakPage, so it is used once.
        if (rep.m_newPageRequested || (band->ForceNewPage && bodyUsed)) {
            rep.m_newPageRequested = false;
            if (bodyUsed)
                breakPage();
        }
        // A band taller than the free space goes to the next page, unless the
        // page has nothing on it yet (it would not fit anywhere).
        if (curY + h > limitY + 1e-9 && (bodyUsed || titleOnPage))
            breakPage();
    }
    drawBand(band, curY, h);
    curY += h;
    if (!fixed)
        bodyUsed = true;
    if (band->AfterPrint)
        band->AfterPrint(band, true);
    // The child is placed by the same rules as any other band and may therefore move to the next
    // page alone. The comparison stops a band that names itself as parent from recursing.
    if (TQRChildBand *child = band->ChildBand(); child && child != band)
        printBand(child, fixed);
    return true;
}

// Opens a page and prints its top part in a set order: page header, title (first page only),
// column header, then the open groups that ask to be reprinted. The canvas has to point at the new
// page before the first handler or band runs.
void TQRReportRun::startPage()
{
    auto page = std::make_shared<TQRPage>(pageSize);
    pr.m_pages.append(page);
    pr.m_pageNumber = int(pr.m_pages.size());
    pr.m_canvas.SetPage(page.get());
    curY = rep.Page.TopMargin;
    limitY = pageSize.height() - rep.Page.BottomMargin;
    // Room for the footer is kept free from the start: 297 mm paper with a 10 mm bottom margin and
    // a 15 mm footer lets the body run down to 272 mm.
    if (pageFooter && pageFooter->Enabled)
        limitY -= pageFooter->SizeHeight();
    bodyUsed = false;
    if (rep.OnStartPage)
        rep.OnStartPage(&rep);
    if (pageHeader && (pr.m_pageNumber > 1 || (rep.Options & FirstPageHeader)))
        printBand(pageHeader, true);
    titleOnPage = false;
    // Keeps printBand's result, so a disabled or refused title does not count as being on the
    // page.
    if (pr.m_pageNumber == 1 && title)
        titleOnPage = printBand(title, true);
    if (columnHeader)
        printBand(columnHeader, true);
    if (pr.m_pageNumber > 1)
        for (GroupState &g : groups)
            if (g.open && g.group->ReprintOnNewPage)
                printBand(g.group, true);
}

void TQRReportRun::endPage(bool last)
{
    // On the last page the footer depends on the LastPageFooter option; a report of a single page
    // is also its last page.
    if (pageFooter && (!last || (rep.Options & LastPageFooter))) {
        bool print = pageFooter->Enabled;
        if (print && pageFooter->BeforePrint)
            pageFooter->BeforePrint(pageFooter, print);
        if (print && pageFooter->Enabled) {
            const double h = bandHeightMM(pageFooter);
            // The footer is placed upwards from the bottom margin, not at curY, which is why it
            // does not go through printBand and calls its own handlers here.
            const double y = pageSize.height() - rep.Page.BottomMargin - h;
            drawBand(pageFooter, y, h);
            if (pageFooter->AfterPrint)
                pageFooter->AfterPrint(pageFooter, true);
            if (TQRChildBand *child = pageFooter->ChildBand()) {
                // printBand places bands at curY, so it is moved to the footer's lower edge first.
                curY = y + h;
                printBand(child, true);
            }
        } else if (pageFooter->AfterPrint) {
            pageFooter->AfterPrint(pageFooter, false);
        }
    }
    if (rep.OnEndPage)
        rep.OnEndPage(&rep);
}

void TQRReportRun::breakPage()
{
    endPage(false);
    startPage();
}

bool TQRReportRun::groupValueChanged(GroupState &g) const
{
    // A closed group counts as changed, so the first record opens every group.
    if (!g.open)
        return true;
    const TQRValue v = g.eval->Value(rep.ExprEnvironment());
    return v.kind != g.value.kind || v.number != g.value.number || v.text != g.value.text;
}

// Finds the outermost changed group and opens it together with all groups inside it. If the groups
// are country and city and only the country changes, both headers print again, even when the city
// reads the same.
void TQRReportRun::openGroups()
{
    int first = -1;
    for (int i = 0; i < int(groups.size()); ++i)
        if (groupValueChanged(groups[size_t(i)])) {
            first = i;
            break;
        }
    if (first < 0)
        return;
    const TQRExprEnvironment env = rep.ExprEnvironment();
    for (int i = first; i < int(groups.size()); ++i) {
        GroupState &g = groups[size_t(i)];
        g.value = g.eval->Value(env);
        g.open = true;
        printBand(g.group);
    }
}

// Goes from the innermost group outwards, so footers appear in the reverse order of the headers.
// Groups already closed are passed over.
void TQRReportRun::closeGroupsFrom(int index)
{
    for (int i = int(groups.size()) - 1; i >= index; --i) {
        GroupState &g = groups[size_t(i)];
        if (!g.open)
            continue;
        printBand(g.group->FooterBand);
        g.open = false;
    }
}

// Called just after the source has moved on, so the current record is the next one to print. At
// the end of the data there is none to compare with, and every open group closes.
void TQRReportRun::closeChangedGroups(IQRDataSource *ds)
{
    if (groups.empty())
        return;
    if (!ds || ds->Eof()) {
        closeGroupsFrom(0);
        return;
    }
    int first = -1;
    for (int i = 0; i < int(groups.size()); ++i)
        if (groupValueChanged(groups[size_t(i)])) {
            first = i;
            break;
        }
    if (first < 0)
        return;
    // Footers belong to the group that ended: show them on its last record.
    const bool back = ds->Prior();
    closeGroupsFrom(first);
    // Returns to the new record so the caller's loop goes on from there. It runs only if Prior
    // reported success; otherwise a record would be skipped.
    if (back)
        ds->Next();
}

// Runs once per record, after the record's bands have printed and before the level's footers, so
// totals there include the last record.
void TQRReportRun::updateLevel(QObject *level)
{
    auto it = levelControls.find(level);
    if (it == levelControls.end())
        return;
    for (TQRPrintable *c : it->second)
        c->UpdateAggregates();
}

// Prints one sub-detail for the current master record, in one of three ways: over its data set, by
// asking OnNeedData until it says no, or once when it has neither. Sub-details that name this one
// as Master run inside each of its records, by recursion.
void TQRReportRun::runSubDetail(TQRSubDetail *sub)
{
    if (!sub->Enabled)
        return;
    IQRDataSource *ds = sub->DataSet;
    auto nested = [&] {
        for (TQRSubDetail *s : subs)
            if (s->Master == sub)
                runSubDetail(s);
    };
    if (ds) {
        bool empty = true;
        if (ds->IsActive()) {
            // The source is rewound for every master record. An inactive one counts as empty and
            // is not asked for its position.
            ds->First();
            empty = ds->Eof();
        }
        // Without PrintIfEmpty an empty sub-detail leaves out its header and footer too; with it,
        // those two print and no records do.
        if (empty && !sub->PrintIfEmpty)
            return;
        printBand(sub->HeaderBand);
        while (!empty && !ds->Eof()) {
            printBand(sub);
            nested();
            updateLevel(sub);
            ds->Next();
        }
        printBand(sub->FooterBand);
    } else if (sub->OnNeedData) {
        // The header prints before the first request for data, so it appears even when the handler
        // supplies no record.
        printBand(sub->HeaderBand);
        for (;;) {
            bool more = false;
            sub->OnNeedData(sub, more);
            if (!more)
                break;
            printBand(sub);
            nested();
            updateLevel(sub);
        }
        printBand(sub->FooterBand);
    } else {
        printBand(sub->HeaderBand);
        printBand(sub);
        nested();
        updateLevel(sub);
        printBand(sub->FooterBand);
    }
}

void TQRReportRun::printRecord()
{
    printBand(detail);
    // Only sub-details directly under the report start here; deeper ones are reached through their
    // Master in runSubDetail.
    for (TQRSubDetail *s : subs)
        if (!s->Master || s->Master == &rep)
            runSubDetail(s);
    updateLevel(&rep);
}

// The total is known only after the last page, so marked texts are completed afterwards. A mark in
// a report of 12 pages becomes "12".
void TQRReportRun::fillPageCount()
{
    const QString mark = QRPageCountMark();
    const QString count = QString::number(pr.PageCount());
    for (const auto &page : pr.m_pages)
        for (TQRPageItem &item : page->Items())
            if (item.pageCount)
                item.text.replace(mark, count);
}

void TQRReportRun::Execute()
{
    pr.m_pages.clear();
    pr.m_pageNumber = 0;
    pr.m_complete = false;
    pr.m_destination = dest;
    pr.Title = rep.ReportTitle;
    pr.PrinterSettings = rep.PrinterSettings;
    // A fresh canvas drops the page, pen, brush and font left from an earlier run.
    pr.m_canvas = TQRCanvas();
    pageSize = rep.Page.OrientedSize();
    rep.m_recordNumber = 0;
    rep.m_newPageRequested = false;

    bool printReport = true;
    if (rep.BeforePrint)
        rep.BeforePrint(&rep, printReport);
    // A refused report ends with no pages and without AfterPrint, unlike the empty report below,
    // which does call it.
    if (!printReport) {
        pr.m_complete = true;
        return;
    }
    // Comes after BeforePrint, so bands and links that the handler changes are sorted as they now
    // stand.
    classify();
    // The sources expressions may name, looked up once for the whole run.
    rep.m_runSources = rep.m_sources;
    // The order matters for field names without a qualifier, as the first source that has the
    // field wins: the report's own data set, then the added sources, then those of the
    // sub-details.
    if (rep.DataSet)
        rep.m_runSources.prepend(rep.DataSet);
    for (TQRSubDetail *s : subs)
        if (s->DataSet && !rep.m_runSources.contains(s->DataSet))
            rep.m_runSources << s->DataSet;
    // The source list has to be filled first, as field lookups during the run read from it.
    for (auto &lc : levelControls)
        for (TQRPrintable *c : lc.second)
            c->PrepareRun();

    IQRDataSource *ds = rep.DataSet;
    bool empty = false;
    if (ds) {
        empty = true;
        if (ds->IsActive()) {
            ds->First();
            empty = ds->Eof();
        }
    }
    if (empty && !rep.PrintIfEmpty) {
        pr.m_complete = true;
        pr.m_canvas.SetPage(nullptr);
        if (rep.AfterPrint)
            rep.AfterPrint(&rep);
        return;
    }

    // The data set already stands on its first record, so the title and headers can show its
    // fields.
    startPage();
    if (ds) {
        while (!empty && !ds->Eof()) {
            ++rep.m_recordNumber;
            // The order within a record is fixed: group headers, detail, sub-details and
            // aggregates, then the step to the next record and the footers of groups that ended.
            openGroups();
            printRecord();
            ds->Next();
            closeChangedGroups(ds);
        }
    } else if (rep.OnNeedData) {
        for (;;) {
            bool more = false;
            rep.OnNeedData(&rep, more);
            if (!more)
                break;
            // Without a data source a group ends when the next record changes it.
            int first = -1;
            for (int i = 0; i < int(groups.size()); ++i)
                if (groups[size_t(i)].open && groupValueChanged(groups[size_t(i)])) {
                    first = i;
                    break;
                }
            // Runs before the new record's headers. Only open groups were compared, so nothing
            // closes ahead of the first record.
            if (first >= 0)
                closeGroupsFrom(first);
            ++rep.m_recordNumber;
            openGroups();
            printRecord();
        }
        closeGroupsFrom(0);
    } else {
        rep.m_recordNumber = 1;
        openGroups();
        printRecord();
        closeGroupsFrom(0);
    }
    // The summary follows the last group footers and is an ordinary body band, so it may start a
    // page of its own.
    printBand(summary);
    endPage(true);
    fillPageCount();
    // Set only when the run gets this far; an exception on the way leaves the printer marked
    // incomplete.
    pr.m_complete = true;
    pr.m_canvas.SetPage(nullptr);
    if (rep.AfterPrint)
        rep.AfterPrint(&rep);
}

// --- report ------------------------------------------------------------------------------

TQuickRep::TQuickRep(QObject *owner) : QObject(owner), m_printer(this) {}

TQuickRep::~TQuickRep() = default;

void TQuickRep::AddDataSource(IQRDataSource *source)
{
    if (source && !m_sources.contains(source))
        m_sources << source;
}

void TQuickRep::RemoveDataSource(IQRDataSource *source)
{
    m_sources.removeAll(source);
}

void TQuickRep::Prepare(TQRDestination destination)
{
    // A handler that starts the same report again during its run would clear the pages being
    // built. The check stands before the guard, so the refused call does not reset the state of
    // the run still going on.
    if (m_running)
        throw Exception(QStringLiteral("The report %1 is already being generated").arg(objectName()));
    m_running = true;
    const auto finished = qScopeGuard([this] {
        m_running = false;
        m_runSources.clear();
    });
    TQRReportRun run(*this, destination);
    run.Execute();
}

void TQuickRep::Preview()
{
    // Pages are generated anew for each preview. With no handler installed they are simply left in
    // the printer object.
    Prepare(qrdMetafile);
    const TQRPreviewHandler handler = QRPreviewHandler();
    if (handler)
        handler(&m_printer);
}

void TQuickRep::Print()
{
    Prepare(qrdPrinter);
    QRPrintPages(m_printer.Pages(), m_printer.PrinterSettings, m_printer.Title);
}

void TQuickRep::ExportToFilter(TQRExportFilter *filter, const QString &fileName)
{
    if (!filter)
        throw Exception(QStringLiteral("No export filter given"));
    Prepare(qrdMetafile);
    filter->Export(m_printer.Pages(), fileName, ReportTitle);
}

int TQuickRep::RecordCount() const
{
    return DataSet && DataSet->IsActive() ? DataSet->RecordCount() : 0;
}

void TQuickRep::NewPage()
{
    // Only leaves a request; the next band that is not fixed acts on it in printBand.
    m_newPageRequested = true;
}

QList<TQRCustomBand *> TQuickRep::Bands() const
{
    return findChildren<TQRCustomBand *>(QString(), Qt::FindDirectChildrenOnly);
}

double TQuickRep::ContentWidthMM() const
{
    // For example, 210 mm paper with margins of 10 mm on both sides leaves 190 mm.
    return Page.OrientedSize().width() - Page.LeftMargin - Page.RightMargin;
}

// Looks a field up in the sources in order, skipping inactive ones; a qualifier limits the search
// to sources of that name, ignoring case. When nothing matches, it returns false and leaves
// `value` untouched.
bool TQuickRep::ResolveField(const QString &qualifier, const QString &field, QVariant &value) const
{
    QList<IQRDataSource *> sources = m_runSources;
    // Outside a run the prepared list is empty, so the same kind of list is put together on the
    // spot.
    if (!m_running) {
        sources = m_sources;
        if (DataSet)
            sources.prepend(DataSet);
        for (TQRSubDetail *s : findChildren<TQRSubDetail *>())
            if (s->DataSet && !sources.contains(s->DataSet))
                sources << s->DataSet;
    }
    for (IQRDataSource *s : sources) {
        if (!qualifier.isEmpty() && s->Name().compare(qualifier, Qt::CaseInsensitive) != 0)
            continue;
        if (s->IsActive() && s->HasField(field)) {
            value = s->FieldValue(field);
            return true;
        }
    }
    return false;
}

TQRExprEnvironment TQuickRep::ExprEnvironment() const
{
    TQRExprEnvironment env;
    // The functions hold a pointer to this report, so the environment must not outlive it. Field
    // and page number are read when called, not when the environment is made.
    env.Field = [this](const QString &q, const QString &f, QVariant &v) { return ResolveField(q, f, v); };
    env.PageNumber = [this] { return PageNumber(); };
    env.Format = FormatSettings;
    return env;
}

// --- composite report ----------------------------------------------------------------------

TQRCompositeReport::TQRCompositeReport(QObject *owner) : QObject(owner), m_printer(this) {}

void TQRCompositeReport::Prepare(TQRDestination destination)
{
    // A handler rebuilds the list from nothing each time, so repeated preparation does not add
    // reports twice; without one, the existing list is used.
    if (OnAddReports) {
        Reports.clear();
        OnAddReports(this);
    }
    TQRPageList all;
    for (const QPointer<TQuickRep> &r : Reports) {
        // The pointer becomes null when a report is deleted, and such an entry is left out.
        if (!r)
            continue;
        // Each member fills in its own page count before joining: reports of 3 and 2 pages give 5
        // pages, with totals of 3 and 2 on them. The joined list shares ownership of the pages, so
        // they stay alive if a member is prepared again.
        r->Prepare(destination);
        all << r->Pages();
    }
    m_printer.m_destination = destination;
    m_printer.Title = ReportTitle;
    m_printer.PrinterSettings = PrinterSettings;
    m_printer.SetPages(all);
}

void TQRCompositeReport::Preview()
{
    Prepare(qrdMetafile);
    const TQRPreviewHandler handler = QRPreviewHandler();
    if (handler)
        handler(&m_printer);
}

void TQRCompositeReport::Print()
{
    Prepare(qrdPrinter);
    QRPrintPages(m_printer.Pages(), m_printer.PrinterSettings, m_printer.Title);
}
