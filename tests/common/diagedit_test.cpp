// The symbol keypad edit and its data-aware form, on a real table.
#include "GridFixture.h"
#include "common/KvCustomDiagEdit.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
// Holds a data-aware edit bound to the "name" field of the table that GridFixture supplies. Tests
// change the value through the keypad, the keyboard or the field itself, then compare what the
// edit shows with what the query stores.
class DiagEditTest : public GridFixture
{
protected:
    void SetUp() override
    {
        // Must run first: form, source and query come from the base fixture and are used right
        // below.
        GridFixture::SetUp();
        edit = new TKvDBDiagEdit(form.get());
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("name"));
        form->show();
    }
    // Compares whole captions with case, so "c" finds a key of exactly that text; the first match
    // wins. A caption without a key is recorded as a test failure.
    QToolButton *button(const QString &caption)
    {
        for (QToolButton *b : edit->Popup()->Buttons())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }
    void click(const QString &caption) { button(caption)->click(); }
    // Reads the field through the query and not through the edit, so a test can tell the stored
    // text from the displayed one. They differ for legacy codes: stored "\x80" is shown as "⌀".
    QString stored() const { return query->FieldByName(QStringLiteral("name"))->AsString(); }
    TKvDBDiagEdit *edit = nullptr;
};

TEST_F(DiagEditTest, KeypadButtonsWriteUnicodeAtOnceAndTheRedButtonsDelete)
{
    query->Open();
    EXPECT_EQ(edit->Popup()->Buttons().size(), 32);
    edit->DropDown();
    // Empties the value first, so the texts expected below don't depend on the name in the record.
    click(QStringLiteral("Löschen"));
    EXPECT_EQ(edit->text(), QString());
    click(QStringLiteral("Entf")); // on an empty value: stays empty
    EXPECT_EQ(edit->text(), QString());
    click(QStringLiteral("6"));
    click(QStringLiteral("0"));
    click(QString(QChar(0x00B0)));
    EXPECT_EQ(edit->text(), QStringLiteral("60°"));
    EXPECT_EQ(stored(), QStringLiteral("60°"));
    // No test code called Edit(): the keypad input itself put the dataset into edit mode.
    EXPECT_EQ(query->State(), dsEdit);
    click(QStringLiteral("Entf"));
    EXPECT_EQ(stored(), QStringLiteral("60"));
    click(QString(QChar(0x2300)));
    click(QStringLiteral("c")); // a lower-case c is a character, not "clear"
    EXPECT_EQ(edit->text(), QStringLiteral("60⌀c"));
}

// Two conditions have to hold before the user can type: the dataset is open and the edit is
// editable. Opening the query is enough to lift read-only, with no further call on the edit.
TEST_F(DiagEditTest, ClosedDatasetOrNotEditableMeansReadOnly)
{
    EXPECT_TRUE(edit->isReadOnly()); // the dataset is closed
    query->Open();
    EXPECT_FALSE(edit->isReadOnly());
    edit->SetEditable(false);
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(DiagEditTest, TypingWritesTheFieldAndOldSymbolCodesAreShownAsUnicode)
{
    query->Open();
    edit->setFocus();
    // The selection makes the typed "a5" replace the present name instead of being inserted into
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("a5"));
    EXPECT_EQ(stored(), QStringLiteral("a5"));
    // Drops the typed text, so the legacy codes below are set in a fresh edit of the record.
    query->Cancel();
    query->Edit();
    // The literal is split after \xB1 because a hex escape swallows the hex digits that follow;
    // "\xB12" would be read as a single escape.
    query->FieldByName(QStringLiteral("name"))
        ->SetAsString(QString::fromLatin1("\xB1"
                                          "2\xB0"));
    EXPECT_EQ(edit->text(), QStringLiteral("±2°"));
    EXPECT_EQ(SymbolCodesToUnicode(QString::fromLatin1("\x80\x81\xA0\xA1\xAC\xCE\xCF")), QStringLiteral("⌀∠≤≥×αβ"));
}
TEST_F(DiagEditTest, FocusPassingThroughALegacyTextChangesNothing)
{
    query->Open();
    query->Edit();
    query->FieldByName(QStringLiteral("name"))
        ->SetAsString(QString::fromLatin1("\x80"
                                          "12 \xA1"
                                          "5"));
    // Posting returns the dataset to browse state. Otherwise the dsBrowse check below could not
    // show that moving the focus left the record alone.
    query->Post();
    auto *other = new QLineEdit(form.get());
    other->move(0, 60);
    other->show();
    // Qt gives keyboard focus to widgets of the active window, so without this the focus changes
    // below might not reach the edit.
    QApplication::setActiveWindow(form.get());
    ASSERT_EQ(edit->text(), QStringLiteral("⌀12 ≥5"));
    edit->setFocus();
    QApplication::processEvents();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(stored(), QString::fromLatin1("\x80"
                                            "12 \xA1"
                                            "5"));
    // What the user types is written, in Unicode.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("3"));
    other->setFocus();
    QApplication::processEvents();
    // Leaving the edit has written the field but not posted the record, so Cancel can still undo
    // it.
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(stored(), QStringLiteral("3"));
    query->Cancel();
}

TEST_F(DiagEditTest, TheKeypadScalesWithTheScreenAndKeepsTheSymbolFont)
{
    EXPECT_EQ(edit->font().family(), QString::fromLatin1(SymbolFontFamily));
    EXPECT_EQ(edit->font().pointSize(), 10);
    edit->SetSizeFont(9);
    EXPECT_EQ(edit->font().pointSize(), 9);
    EXPECT_FALSE(edit->font().bold());

    TPopupDiag *popup = edit->Popup();
    EXPECT_EQ(popup->size(), QSize(183, 130));
    const QRect deleteAt = popup->Buttons().at(30)->geometry();
    EXPECT_EQ(deleteAt, QRect(54, 103, 62, 25));
    popup->ScaleToPixelsPerInch(120);
    // Scaled by 120/96 = 1.25 and rounded: 183 gives 228.75, so 229, and 130 gives 162.5, so 163.
    // The button at 54, 103 likewise moves to 68, 129.
    EXPECT_EQ(popup->size(), QSize(229, 163));
    EXPECT_EQ(popup->Buttons().at(30)->geometry(), QRect(68, 129, 78, 31));
    EXPECT_EQ(popup->font().family(), QString::fromLatin1(SymbolFontFamily));
    EXPECT_EQ(popup->font().pointSize(), 10);
    popup->ScaleToPixelsPerInch(96); // nothing to scale
    // Scaling to 96 is a factor of 1 on the present size, not a way back to 183 x 130.
    EXPECT_EQ(popup->size(), QSize(229, 163));
}

} // namespace

TEST(DiagEditButton, TheDropDownButtonShowsTheKeypadPicture)
{
    TKvDiagEdit edit;
    ASSERT_NE(edit.DropDownButton(), nullptr);
    const QImage picture = edit.DropDownButton()->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(16, 16));
    // Keys drawn on a clear ground.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // A point inside the drawing, so a fully transparent icon fails here although its corner would
    // pass.
    EXPECT_GT(qAlpha(picture.pixel(2, 2)), 0);
}
