// The symbol keypad edit and its data-aware form, on a real table.
#include "GridFixture.h"
#include "common/KvCustomDiagEdit.h"

#include <QTest>
#include <QToolButton>

namespace
{
class DiagEditTest : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        edit = new TKvDBDiagEdit(form.get());
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("name"));
        form->show();
    }
    QToolButton *button(const QString &caption)
    {
        for (QToolButton *b : edit->Popup()->Buttons())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }
    void click(const QString &caption) { button(caption)->click(); }
    QString stored() const { return query->FieldByName(QStringLiteral("name"))->AsString(); }
    TKvDBDiagEdit *edit = nullptr;
};

TEST_F(DiagEditTest, KeypadButtonsWriteUnicodeAtOnceAndTheRedButtonsDelete)
{
    query->Open();
    EXPECT_EQ(edit->Popup()->Buttons().size(), 32);
    edit->DropDown();
    click(QStringLiteral("Löschen"));
    EXPECT_EQ(edit->text(), QString());
    click(QStringLiteral("Entf"));   // on an empty value: stays empty
    EXPECT_EQ(edit->text(), QString());
    click(QStringLiteral("6"));
    click(QStringLiteral("0"));
    click(QString(QChar(0x00B0)));
    EXPECT_EQ(edit->text(), QStringLiteral("60°"));
    EXPECT_EQ(stored(), QStringLiteral("60°"));
    EXPECT_EQ(query->State(), dsEdit);
    click(QStringLiteral("Entf"));
    EXPECT_EQ(stored(), QStringLiteral("60"));
    click(QString(QChar(0x2300)));
    click(QStringLiteral("c"));   // a lower-case c is a character, not "clear"
    EXPECT_EQ(edit->text(), QStringLiteral("60⌀c"));
}

TEST_F(DiagEditTest, ClosedDatasetOrNotEditableMeansReadOnly)
{
    EXPECT_TRUE(edit->isReadOnly());   // the dataset is closed
    query->Open();
    EXPECT_FALSE(edit->isReadOnly());
    edit->SetEditable(false);
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(DiagEditTest, TypingWritesTheFieldAndOldSymbolCodesAreShownAsUnicode)
{
    query->Open();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("a5"));
    EXPECT_EQ(stored(), QStringLiteral("a5"));
    query->Cancel();
    query->Edit();
    query->FieldByName(QStringLiteral("name"))->SetAsString(QString::fromLatin1("\xB1" "2\xB0"));
    EXPECT_EQ(edit->text(), QStringLiteral("±2°"));
    EXPECT_EQ(SymbolCodesToUnicode(QString::fromLatin1("\x80\x81\xA0\xA1\xAC\xCE\xCF")),
              QStringLiteral("⌀∠≤≥×αβ"));
}
} // namespace
