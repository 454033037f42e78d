/*
 * Prepares what report bands display: label captions for another language, page and date texts,
 * line widths and logos. Label pairs are recognised by their object names, and their captions are
 * copied or exchanged in place, step by step over the whole object tree. Line widths depend on
 * whether output goes to paper, and the design width is remembered in the shape's Tag so that it
 * can be restored after a preview.
 */
#include "common/utlTranslReport.h"

#include "common/utlBitMap.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlTranslLangs.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>

// "ql_Total__EF" gives the base "Total" and ReportLabelCodeEF. When the name does not fit the
// pattern, both results are left as they were.
bool ParseReportLabelName(const TQRLabel *label, QString &baseName, qint16 &languageCode)
{
    if (!label)
        return false;
    const QString name = label->objectName();
    if (!name.startsWith(QLatin1String("ql_")))
        return false;
    // The first double underscore after the prefix ends the base name, so a base may contain
    // single underscores but no double one.
    const qsizetype sep = name.indexOf(QLatin1String("__"), 3);
    if (sep < 0)
        return false;
    baseName = name.mid(3, sep - 3);
    const QString suffix = name.mid(sep + 2);
    if (suffix == QLatin1String("EF"))
        languageCode = ReportLabelCodeEF;
    else if (suffix == QLatin1String("GEF"))
        languageCode = ReportLabelCodeGEF;
    else
        languageCode = qint16(LangCodeToLangId(suffix));
    return true;
}

bool IsReportLabelPartner(const TQRLabel *label, const QString &baseName, qint16 languageCode)
{
    QString base;
    qint16 code = 0;
    return ParseReportLabelName(label, base, code) && code == languageCode && base == baseName;
}

// Only the first slash divides: "a / b / c" gives "a" and "b / c". Without a slash the whole text
// is the first part.
void SplitCaptionInTwo(const QString &text, QString &first, QString &second)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        first = text.trimmed();
        second.clear();
        return;
    }
    first = text.left(slash).trimmed();
    second = text.mid(slash + 1).trimmed();
}

void SplitCaptionInThree(const QString &text, QString &first, QString &second, QString &third)
{
    const qsizetype a = text.indexOf(QLatin1Char('/'));
    if (a < 0) {
        first = text.trimmed();
        second.clear();
        third.clear();
        return;
    }
    first = text.left(a).trimmed();
    // The second slash is looked for from the second character after the first.
    const qsizetype b = text.indexOf(QLatin1Char('/'), a + 2);
    // With "x//y" the neighbouring slash is stepped over, so the second part is "/y" and the third
    // is empty.
    if (b < 0) {
        second = text.mid(a + 1).trimmed();
        third.clear();
        return;
    }
    second = text.mid(a + 1, b - a - 1).trimmed();
    third = text.mid(b + 1).trimmed();
}

namespace {

void runStep(QObject *owner, const TReportLabelSwitchStep &step)
{
    for (QObject *child : owner->children()) {
        auto *label = qobject_cast<TQRLabel *>(child);
        if (!label) {
            runStep(child, step);
            continue;
        }
        QString base;
        qint16 code = 0;
        if (!ParseReportLabelName(label, base, code))
            continue;
        // This stands before the FromCode test and so runs once in each step, whatever its codes.
        // The first two parts change places each time: after the three default steps "a / b / c"
        // reads "b / a / c", while an even number of steps would bring back the old order.
        if (code == ReportLabelCodeGEF) {
            QString a, b, c;
            SplitCaptionInThree(label->Caption, a, b, c);
            label->Caption = b + QStringLiteral(" / ") + a + QStringLiteral(" / ") + c;
        }
        if (code != step.FromCode)
            continue;
        QObject *parent = label->parent();
        if (!parent)
            continue;
        // Partners are looked for only among the label's siblings, and the first match ends the
        // search. Only the FromCode label starts an exchange; if its partner did so too, the pair
        // would be swapped back.
        for (QObject *other : parent->children()) {
            auto *partner = qobject_cast<TQRLabel *>(other);
            if (!partner || partner == label || !IsReportLabelPartner(partner, base, step.ToCode))
                continue;
            if (step.Mode == 0) {
                partner->Caption = label->Caption;
            } else if (step.ToCode == ReportLabelCodeEF) {
                // Only the first part of the partner is exchanged. A label "x" with the partner "a
                // / b" becomes "a", and the partner becomes "x / b".
                QString first, second;
                SplitCaptionInTwo(partner->Caption, first, second);
                partner->Caption = label->Caption + QStringLiteral(" / ") + second;
                label->Caption = first;
            } else {
                std::swap(partner->Caption, label->Caption);
            }
            break;
        }
    }
}

} // namespace

void SwitchReportLabels(QObject *component, const QList<TReportLabelSwitchStep> &steps, int count)
{
    if (!component)
        return;
    QList<TReportLabelSwitchStep> run;
    // A count of 0 or less ignores the given steps. Otherwise the count is limited by the list's
    // size and by MaxReportLabelSwitchSteps.
    if (count <= 0)
        run = {{7, 9, 1}, {7, ReportLabelCodeEF, 1}, {ReportLabelCodeGEF, ReportLabelCodeGEF, 1}};
    else
        run = steps.mid(0, qMin<int>(qMin<int>(count, int(steps.size())), MaxReportLabelSwitchSteps));
    // Each step walks the whole tree before the next begins, so later steps work on captions
    // already changed by earlier ones.
    for (const TReportLabelSwitchStep &step : run)
        runStep(component, step);
}

// Flag 1 gives the bare number and wins over flag 4, the sheet wording; flag 2 asks for the total.
// The offset moves the page number but not the total: offset 2 on page 3 of 7 with flag 2 gives
// "Page 5 of 7".
void FormatReportPageNumber(TQuickRep *report, int &highest, quint8 flags, int offset, QString &text)
{
    int number = offset;
    bool previewing = true;
    if (report) {
        highest = qMax(highest, report->PageCount());
        number += report->PageNumber();
        previewing = report->QRPrinter()->IsPreviewing();
    }
    if (number == 0)
        number = 1;
    if (flags & 1)
        text = QString::number(number);
    else if (flags & 4)
        text = LangText(QStringLiteral("Blatt Nr. %1"), QStringLiteral("Sheet No %1")).arg(number);
    else
        text = LangText(QStringLiteral("Seite %1"), QStringLiteral("Page %1")).arg(number);
    // Without flag 2 the total appears only in real printing. With no report, previewing stays
    // true, so only the flag can add it. A negative highest suppresses it.
    if (highest >= 0 && ((flags & 2) || (!previewing && !IsReportGraphicOutput())))
        text += LangText(QStringLiteral(" von %1"), QStringLiteral(" of %1")).arg(highest);
}

void FormatReportPrintDate(QString &text)
{
    const QString date = DateToStr(Date());
    text = LangText(QStringLiteral("gedruckt am  %1"), QStringLiteral("printed on  %1")).arg(date);
}

namespace {

void collectShapes(QObject *owner, QList<TQRShape *> &out)
{
    for (QObject *child : owner->children()) {
        if (auto *shape = qobject_cast<TQRShape *>(child))
            out.append(shape);
        collectShapes(child, out);
    }
}

} // namespace

void SetReportShapeWidths(QObject *form, bool forPrinting)
{
    if (!form)
        return;
    QList<TQRShape *> shapes;
    collectShapes(form, shapes);
    for (TQRShape *shape : shapes) {
        // The design width must be saved before the screen setting overwrites it. A width of 3
        // goes into Tag, the screen then shows 1, and printing takes 3 back from Tag. A Tag that
        // is already set is kept.
        if (shape->Pen.Width > 1 && shape->Tag == 0)
            shape->Tag = shape->Pen.Width;
        int width = 1;
        if (forPrinting) {
            const QString name = shape->objectName();
            // A width in the name outranks Tag: up to two characters after "_H" are read, so
            // "_H05" gives 5, and text that is no number gives 1.
            const qsizetype h = name.indexOf(QLatin1String("_H"));
            if (h >= 0) {
                bool ok = false;
                const int n = name.mid(h + 2, 2).toInt(&ok);
                width = ok ? n : 1;
            } else {
                width = shape->Tag < 2 ? 1 : shape->Tag;
            }
        }
        shape->Pen.Width = width;
    }
}

void AdjustReportShapes(QObject *form, TQuickRep *report, quint8 *lastChoice)
{
    bool printing;
    if (!report) {
        MessageDlg(QStringLiteral("QRep.QRPrinter==nil"), mtError, mbOK, QApplication::applicationName());
        printing = !IsReportGraphicOutput();
    } else {
        printing = !report->QRPrinter()->IsPreviewing() && !IsReportGraphicOutput();
    }
    if (!lastChoice) {
        SetReportShapeWidths(form, printing);
        return;
    }
    // The shapes are walked again only when the choice changes. A caller starting with 0 gets its
    // widths set on the first call.
    const quint8 choice = printing ? 2 : 1;
    if (*lastChoice != choice) {
        SetReportShapeWidths(form, printing);
        *lastChoice = choice;
    }
}

void SetReportLogo(TQRImage *image, const QString &reportName, int which)
{
    TkvcFramework *framework = nullptr;
    if (!image || !GetKvcFramework(framework) || !framework || !framework->SetReportLogoFunction)
        return;
    // The handler receives a picture already holding the current image. The result is put back
    // only when it returns true, so otherwise the report keeps its image.
    TPicture picture;
    if (image->HasPicture())
        picture.Assign(image->Picture());
    if (framework->SetReportLogoFunction(&picture, reportName, which))
        image->SetPicture(picture.Image());
}
