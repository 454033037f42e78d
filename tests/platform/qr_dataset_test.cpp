// A report walking a platform dataset through the engine's data-source adapter.
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"

#include <gtest/gtest.h>

namespace {

// Collects the text items of all pages in the order they were printed, so one list comparison
// checks both the contents and the sequence of the bands.
QStringList allTexts(const TQuickRep &rep)
{
    QStringList out;
    for (const auto &p : rep.Pages())
        for (const TQRPageItem &item : p->Items())
            if (item.kind == TQRPageItem::Text)
                out << item.text;
    return out;
}

TEST(QRDataSetSource, ReportOverADataSetWithGroupsAndExpressions)
{
    TDataSet welders;
    // The object name becomes the name of the source, and it is the prefix in the group expression
    // cert_QE.firma below.
    welders.setObjectName(QStringLiteral("cert_QE"));
    welders.AddFieldDef(QStringLiteral("firma"), ftString, 20);
    welders.AddFieldDef(QStringLiteral("nachname"), ftString, 30);
    welders.AddFieldDef(QStringLiteral("stunden"), ftFloat);
    // The field definitions have to be in place before this call, since the rows are written into
    // those fields.
    welders.CreateDataSet();
    const struct
    {
        const char *firma;
        const char *name;
        double h;
    } rows[] = {{"Nord", "Adam", 1.5}, {"Nord", "Berg", 2}, {"Sued", "Caro", 4}};
    // The rows are ordered by firma. A group ends when its expression changes, so mixed rows would
    // print the same firm more than once.
    for (const auto &r : rows) {
        welders.Append();
        welders.FieldByName(QStringLiteral("firma"))->SetAsString(QString::fromUtf8(r.firma));
        welders.FieldByName(QStringLiteral("nachname"))->SetAsString(QString::fromUtf8(r.name));
        welders.FieldByName(QStringLiteral("stunden"))->SetAsFloat(r.h);
        welders.Post();
    }
    // Asking twice for the same dataset gives the same adapter, so the report and its controls can
    // share one source and one current record.
    IQRDataSource *source = QRDataSourceOf(&welders);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(QRDataSourceOf(&welders), source);
    EXPECT_EQ(source->Name(), QStringLiteral("cert_QE"));
    EXPECT_EQ(source->RecordCount(), 3);

    TQuickRep rep;
    rep.DataSet = source;
    auto *group = new TQRGroup(&rep);
    group->Expression = QStringLiteral("cert_QE.firma");
    group->Height = 20;
    auto *firm = new TQRDBText(group);
    firm->DataSet = source;
    firm->DataField = QStringLiteral("firma");
    auto *detail = new TQRBand(&rep, rbDetail);
    detail->Height = 20;
    auto *name = new TQRExpr(detail);
    // A field name without a prefix is looked up in the report's dataset.
    name->Expression = QStringLiteral("nachname + ': ' + FORMATNUMERIC('0.0', stunden)");
    auto *footer = new TQRBand(&rep, rbGroupFooter);
    footer->Height = 20;
    // This link makes the band the footer of this group, printed when the firm changes and after
    // the last record.
    group->FooterBand = footer;
    auto *sum = new TQRExpr(footer);
    sum->Expression = QStringLiteral("SUM(stunden)");
    // Clears the sum after each footer: Nord gives 1.5 + 2 = 3,5 and Sued gives 4. Without it the
    // second footer would show 7,5.
    sum->ResetAfterPrint = true;
    rep.Prepare();
    EXPECT_EQ(allTexts(rep), QStringList({"Nord", "Adam: 1,5", "Berg: 2,0", "3,5", "Sued", "Caro: 4,0", "4"}));

    // A closed dataset prints as an empty one.
    welders.Close();
    rep.PrintIfEmpty = false;
    // Preparing again replaces the earlier pages, so a count of 0 shows that nothing of the first
    // run remains.
    rep.Prepare();
    EXPECT_EQ(rep.PageCount(), 0);
}

} // namespace
