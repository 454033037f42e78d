// The materials window's own controls: the material group box of the detail
// panel drops its list in the groups' order and stores a picked and a typed
// group in the row.
#include "MasterFixture.h"

#include "common/ww/wwCateg.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

class MaterialsWindow : public MasterFixture
{
protected:
    void SetUp() override
    {
        MasterFixture::SetUp();
        insertRow(MasterCases()[0], 7001, QStringLiteral("S235JR"));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        window = static_cast<Tw_qs_man_werkstoff_form *>(openForEditing(MasterCases()[0]));
        ASSERT_NE(window, nullptr);
        box = window->findChild<TwwCateg *>(QStringLiteral("lcat_gruppe_en2004"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(window->Query()->Locate(QStringLiteral("werkstoff_id"), 7001, 0));
        box->setFocus();
        QApplication::processEvents();
    }
    QStringList listed() const
    {
        QStringList terms;
        for (int i = 0; i < box->count(); ++i)
            terms << box->itemText(i);
        return terms;
    }
    QString stored() const
    {
        return GetSQLStringDef(QStringLiteral("SELECT gruppe_en2004 FROM kv.qs_stoff WHERE werkstoff_id = 7001"));
    }
    // Leaves the box and saves the row.
    void leaveAndSave()
    {
        window->Grid()->setFocus();
        QApplication::processEvents();
        if (window->Query()->IsEditing())
            window->ClickNavButton(nbsPost);
    }

    ScriptedMessageBoxes boxes;
    Tw_qs_man_werkstoff_form *window = nullptr;
    TwwCateg *box = nullptr;
};

TEST_F(MaterialsWindow, GroupBoxDropsItsListInTheGroupsOrder)
{
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->view()->isVisible());
    // The delivered groups in their standard's order, as their sort numbers give it.
    const QStringList terms = listed();
    ASSERT_GE(terms.size(), 41);
    EXPECT_EQ(terms.mid(0, 6), QStringList({"1.1", "1.2", "1.3", "1.4", "2", "2.1"}));
    EXPECT_EQ(terms.mid(terms.indexOf("9.3"), 4), QStringList({"9.3", "10", "10.1", "10.2"}));
    EXPECT_EQ(terms.last(), QStringLiteral("11.2"));
    box->hidePopup();
    ASSERT_FALSE(box->view()->isVisible());
    // A click on the box's arrow drops it too.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MaterialsWindow, GroupPickedFromTheListIsStored)
{
    box->showPopup();
    ASSERT_TRUE(box->view()->isVisible());
    const int row = int(listed().indexOf(QStringLiteral("10.1")));
    ASSERT_GE(row, 0);
    QAbstractItemView *list = box->view();
    list->setCurrentIndex(list->model()->index(row, box->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(box->currentText(), QStringLiteral("10.1"));
    leaveAndSave();
    EXPECT_EQ(stored(), QStringLiteral("10.1"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MaterialsWindow, GroupTypedIntoTheBoxIsStored)
{
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("2.1"));
    leaveAndSave();
    EXPECT_EQ(stored(), QStringLiteral("2.1"));
    EXPECT_EQ(box->currentText(), QStringLiteral("2.1"));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
