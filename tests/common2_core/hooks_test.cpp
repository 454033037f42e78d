/*
 * Checks the free wrapper functions that forward to replaceable callables held in the
 * AbstractProcedures and AbstractDBProcedures globals. A test installs lambdas in those slots,
 * calls the wrapper, and reads out parameters, counters or a call string to prove which slot ran
 * and in what order. The slots are shared by the whole process and many lambdas capture test
 * locals by reference, so they must be emptied or replaced before a later test calls them. The
 * last tests cover menu images routed through a live framework object, interface lookup on an
 * object whose life is not counted, and the bit positions of the query options.
 */
#include "FrameworkFixture.h"

#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlStdKvcProperties.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"

#include <QMenu>
#include <QPixmap>

#include <string>
#include <vector>

using Hooks = FrameworkFixture;

// Runs with no hook installed. Out parameters are preset to something other than the expected
// result, so a value that was left alone can be told from one that was reset.
TEST_F(Hooks, WrappersGiveTheirDefaultsWhenEmpty)
{
    // Without a dialog hook the answer is false, as if cancelled, and the caller's text has to
    // survive.
    QString value = QStringLiteral("typed");
    EXPECT_FALSE(InputBoxEx(nullptr, "Caption", "Prompt", value, 10));
    EXPECT_EQ(value, "typed");

    // A missing encoder is an error and not a silent default. The result is emptied before the
    // throw, so a caller that swallows the exception holds no stale hash.
    QString hash = "before";
    EXPECT_THROW(EncodePassword("secret", "user", "salt", hash), Exception);
    EXPECT_TRUE(hash.isEmpty()); // never the password in clear

    // The fallback translation is the term itself. It overwrites the out parameter, so "unchanged"
    // becomes "Stahl".
    QString text = "unchanged";
    TranslateBegriff("Stahl", "Werkstoff", "EN", nullptr, text);
    EXPECT_EQ(text, "Stahl");

    // With neither the event nor the procedure set, nothing forbids the action and it is allowed.
    EXPECT_TRUE(IsActionAllowed(nullptr, nullptr, kaaStartReport, 0));

    // A made-up address that is compared but not dereferenced. The wrapper has to null it even
    // though nobody supplies a table.
    TDataSet *ds = reinterpret_cast<TDataSet *>(0x1);
    EXPECT_FALSE(CallGetCategoryListTable(ds, nullptr));
    EXPECT_EQ(ds, nullptr);

    // Fields are filled with junk first, because a refused query must hand back cleared properties
    // and not the caller's old ones.
    TkvcCategoryProperties props;
    props.Flags = 7;
    props.Length = 3;
    props.Scale = 2;
    props.TableName = "x";
    EXPECT_FALSE(GetCategoryProperties("Werkstoff", nullptr, props));
    EXPECT_EQ(props.Flags, 0u);
    EXPECT_EQ(props.Length, 0);
    EXPECT_EQ(props.Scale, 0);
    EXPECT_TRUE(props.TableName.isEmpty());

    // Nothing to show: no crash, nothing asked.
    ShowAboutBox(nullptr, TAboutBoxPictures());
    ShowSaveTextDlg(nullptr, "c", "t", "Loeschen.txt", "RestrictedFile");
    EXPECT_EQ(boxes->count(), 0);

    // These two values are put in place by the framework's start, not by a hook.
    EXPECT_EQ(AbstractDBProcedures.CategoryLookupFieldSize, 50);
    EXPECT_FALSE(AbstractDBProcedures.CategoryDecimalSeparator.isNull());
}

TEST_F(Hooks, WrappersPassToTheirHooks)
{
    // Builds the result from the caption and the length limit, so "Seite" and 4 give "Seite4" and
    // prove that both arguments arrive in their own places.
    AbstractProcedures.InputBoxExProc = [](QWidget *, const QString &caption, const QString &, QString &value, int max,
                                           const TInputBoxExValidateEvent &, quint8) {
        value = caption + QString::number(max);
        return true;
    };
    // Joins the arguments in a different order from the parameter list. With "pw", "anna" and "s"
    // the result is "anna:s:2", where 2 is the password's length.
    AbstractProcedures.EncodePasswordProc = [](const QString &pw, const QString &user, const QString &salt,
                                               QString &r) {
        r = user + ":" + salt + ":" + QString::number(pw.size());
    };
    AbstractDBProcedures.TranslateBegriffProc = [](const QString &term, const QString &, const QString &lang, QObject *,
                                                   QString &text) { text = term + "/" + lang; };
    QString shown;
    // Captures the local by reference, since this hook has no result through which the arguments
    // could be returned.
    AbstractProcedures.SaveTextDlgProc = [&](QWidget *, const QString &caption, const QString &, const QString &file,
                                             const QString &key) { shown = caption + "|" + file + "|" + key; };

    QString value;
    EXPECT_TRUE(InputBoxEx(nullptr, "Seite", "Prompt", value, 4));
    EXPECT_EQ(value, "Seite4");
    QString hash;
    EncodePassword("pw", "anna", "s", hash);
    EXPECT_EQ(hash, "anna:s:2");
    QString text;
    TranslateBegriff("Stahl", "Werkstoff", "EN", nullptr, text);
    EXPECT_EQ(text, "Stahl/EN");
    ShowSaveTextDlg(nullptr, "Dataset is in use and cannot be deleted", "t", "Loeschen.txt", "RestrictedFile");
    EXPECT_EQ(shown, "Dataset is in use and cannot be deleted|Loeschen.txt|RestrictedFile");
}

// The newest pair is asked first: 3, then 2, then 1, and within a pair the event comes before the
// procedure. The first slot to answer true ends the search; if none does, the wrapper returns
// false.
TEST_F(Hooks, CategoryPropertiesAskPairsInOrderUntilOneAnswers)
{
    struct Case
    {
        const char *name;
        // Which slots answer True: 3e 3p 2e 2p 1e 1p.
        std::string answering;
        // Slot names in call order. The logging helper puts a space after every name, hence the
        // trailing space.
        std::string expectedCalls;
        bool result;
    };
    const Case cases[] = {
        {"none answers, all asked", "", "3e 3p 2e 2p 1e 1p ", false},
        {"event 3 wins, its procedure not asked", "3e", "3e ", true},
        {"pair 3 refuses, pair 2 procedure answers", "2p", "3e 3p 2e 2p ", true},
        {"only pair 1 event answers", "1e", "3e 3p 2e 2p 1e ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string calls;
        // Logs the slot before deciding, so refusals show up in the order too. Slot names have two
        // characters and a case names at most one, so find() acts as an equality test.
        auto answers = [&](const char *slot) {
            calls += std::string(slot) + " ";
            return c.answering.find(slot) != std::string::npos;
        };
        // The six slots are assigned afresh in every round because the lambdas refer to this
        // round's call string and case.
        AbstractDBProcedures.CategoryPropertiesEvent3 = [&](const QString &, QObject *, TkvcCategoryProperties &p) {
            p.Length = 3;
            return answers("3e");
        };
        AbstractDBProcedures.CategoryPropertiesProc3 = [&](const QString &, QObject *, TkvcCategoryProperties &) {
            return answers("3p");
        };
        AbstractDBProcedures.CategoryPropertiesEvent2 = [&](const QString &, quint32 &, int &, int &) {
            return answers("2e");
        };
        // Pair 2 takes loose references where pair 3 takes the record. The differing values 0x20
        // and 2 show that the wrapper copies them back into Flags and Scale without swapping them.
        AbstractDBProcedures.CategoryPropertiesProc2 = [&](const QString &, quint32 &flags, int &scale, int &) {
            flags = 0x20;
            scale = 2;
            return answers("2p");
        };
        AbstractDBProcedures.CategoryPropertiesEvent1 = [&](const QString &, quint32 &, int &) {
            return answers("1e");
        };
        AbstractDBProcedures.CategoryPropertiesProc1 = [&](const QString &, quint32 &, int &) { return answers("1p"); };
        TkvcCategoryProperties props;
        EXPECT_EQ(GetCategoryProperties("Gas", nullptr, props), c.result);
        EXPECT_EQ(calls, c.expectedCalls);
        // In this case the pair 2 procedure is the slot that answers, so its values must reach the
        // caller.
        if (c.answering == "2p") {
            EXPECT_EQ(props.Flags, 0x20u);
            EXPECT_EQ(props.Scale, 2);
        }
    }
}

TEST_F(Hooks, CategoryListTableEventBeforeProcedure)
{
    // Two distinct fake addresses tell which hook supplied the result. They are compared and not
    // dereferenced.
    TDataSet *fromEvent = reinterpret_cast<TDataSet *>(0x10);
    TDataSet *fromProc = reinterpret_cast<TDataSet *>(0x20);
    int contextSeen = -1;
    // Writes a dataset and still refuses. The wrapper has to go by the return value, so the
    // procedure is asked next and its dataset replaces this one.
    AbstractDBProcedures.GetCategoryListTableEvent = [&](TDataSet *&ds, QObject *) {
        ds = fromEvent;
        return false;
    };
    // The context number is part of this signature and not of the event's, so seeing 5 here also
    // proves that the third argument is passed on.
    AbstractDBProcedures.GetCategoryListTableProc = [&](TDataSet *&ds, QObject *, int context) {
        contextSeen = context;
        ds = fromProc;
        return true;
    };
    TDataSet *ds = nullptr;
    EXPECT_TRUE(CallGetCategoryListTable(ds, nullptr, 5));
    EXPECT_EQ(ds, fromProc);
    EXPECT_EQ(contextSeen, 5);
    // Now the event accepts. The variable still holds the procedure's pointer from the first call,
    // so a change to the event's pointer proves a new answer.
    AbstractDBProcedures.GetCategoryListTableEvent = [&](TDataSet *&d, QObject *) {
        d = fromEvent;
        return true;
    };
    // Back to -1, so that a call of the procedure would be noticed.
    contextSeen = -1;
    EXPECT_TRUE(CallGetCategoryListTable(ds, nullptr, 5));
    EXPECT_EQ(ds, fromEvent);
    EXPECT_EQ(contextSeen, -1);
}

// Unlike the category lookups, a first answer does not end the questioning: both hooks run when
// both are set. The procedure's answer then stands, so event 0 with procedure 1 allows and event 1
// with procedure 0 forbids.
TEST_F(Hooks, ActionAllowedAsksBothAndTheProcedureWins)
{
    const struct
    {
        int event; // -1 not set, else its answer
        int proc;
        bool expected;
    } cases[] = {{-1, -1, true}, {0, -1, false}, {1, 0, false}, {0, 1, true}, {-1, 0, false}};
    for (const auto &c : cases) {
        int asked = 0;
        // Both slots are emptied first, since a row with -1 installs nothing and would otherwise
        // run the previous row's lambda, which refers to a counter that has gone.
        AbstractDBProcedures.IsActionAllowedEvent = nullptr;
        AbstractDBProcedures.IsActionAllowedProc = nullptr;
        if (c.event >= 0)
            AbstractDBProcedures.IsActionAllowedEvent = [&, a = c.event](QWidget *, TDataSet *, quint8, quint8) {
                ++asked;
                return a == 1;
            };
        if (c.proc >= 0)
            AbstractDBProcedures.IsActionAllowedProc = [&, a = c.proc](QWidget *, TDataSet *, quint8, quint8) {
                ++asked;
                return a == 1;
            };
        EXPECT_EQ(IsActionAllowed(nullptr, nullptr, kaaPrintOrSaveReport, 0), c.expected) << c.event << "/" << c.proc;
        // The comparisons add up as 0 or 1. Row {0, 1} expects two questions, row {-1, 0} expects
        // one.
        EXPECT_EQ(asked, (c.event >= 0) + (c.proc >= 0));
    }
}

// The event runs second and sees the columns as the procedure left them: "id" becomes "id,a", and
// the event copies that into the values. In the reverse order the values would be "id".
TEST_F(Hooks, StatementListsProcedureThenEvent)
{
    QString order;
    AbstractDBProcedures.StatementListsProc = [&](QObject *, const QString &, bool insert, QString &cols, QString &) {
        order += "p";
        cols += insert ? ",a" : ",u";
    };
    AbstractDBProcedures.StatementListsEvent = [&](QObject *, const QString &, bool, QString &cols, QString &vals) {
        order += "e";
        vals = cols;
    };
    QString cols = "id", vals;
    CallStatementLists(nullptr, "kv.qs_x", true, cols, vals);
    EXPECT_EQ(order, "pe");
    EXPECT_EQ(vals, "id,a");
}

TEST_F(Hooks, MenuImagesThroughTheFrameworkAndWithoutIt)
{
    TImageList images;
    // Two images are needed because the event below maps to index 1.
    images.Add(QIcon(QPixmap(16, 16)));
    images.Add(QIcon(QPixmap(16, 16)));
    QMenu menu;
    auto *item = menu.addAction("Neu");

    {
        // The inner scope ends the framework before the last checks, which need its menu hook to
        // be gone.
        TkvcFramework fw;
        fw.SetDefaultImageList(&images);
        // Redirects 5 to 1 and leaves other indexes alone. The form is null because the menu
        // belongs to no window.
        fw.DefineNavigatorImagesProcedure = [](QWidget *form, int &index, QObject *) {
            EXPECT_EQ(form, nullptr);
            if (index == 5)
                index = 1;
        };
        fw.Loaded();
        // A fatal check, as the following calls would take the route without a framework if the
        // hook were not set.
        ASSERT_TRUE(static_cast<bool>(AbstractProcedures.MenuImageEvent));
        // The requested 5 goes through the event and is stored as 1, so reading back gives the
        // mapped index and not the requested one.
        SetMenuItemImageIndex(item, 5);
        EXPECT_EQ(MenuItemImageIndex(item), 1);
        EXPECT_EQ(MenuImages(&menu), &images);
        EXPECT_FALSE(item->icon().isNull());
        // Outside 0..999 nothing changes.
        SetMenuItemImageIndex(item, 1000);
        EXPECT_EQ(MenuItemImageIndex(item), 1);
    }
    // After the framework is gone the item's own index is set.
    EXPECT_FALSE(static_cast<bool>(AbstractProcedures.MenuImageEvent));
    // The same 1000 that was refused above is stored here, because the range limit belongs to the
    // framework's route.
    SetMenuItemImageIndex(item, 1000);
    EXPECT_EQ(MenuItemImageIndex(item), 1000);
}

namespace {
// Shares no base with the object class, so finding it from the object means crossing between the
// two bases of the sample below.
class ISample
{
public:
    virtual ~ISample() = default;
    virtual int Value() const = 0;
};
class Sample : public TkvcInterfacedObject, public ISample
{
public:
    int Value() const override { return 42; }
};
// An interface that the sample does not implement, for the lookup that must give null.
class IOther
{
public:
    virtual ~IOther() = default;
};
} // namespace

// The object lives on the stack, so a release that deleted it would be fatal. Both counting calls
// return -1 to say that no count is kept, and a thousand rounds must leave the object usable.
TEST(InterfacedObject, InterfacesNeverEndTheObjectsLife)
{
    Sample object;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(object._AddRef(), -1);
        EXPECT_EQ(object._Release(), -1);
    }
    ISample *s = object.QueryInterface<ISample>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Value(), 42);
    EXPECT_EQ(object.QueryInterface<IOther>(), nullptr);
    EXPECT_EQ(E_NOINTERFACE, 0x80004002u);
}

TEST(QueryOptions, MembersInTheirOrder)
{
    EXPECT_EQ(quint32(kqoDisableCheckDeleteRestrict), 1u);
    // This member sits at bit 9, value 512. Inserting or moving an earlier member would shift it
    // and change the meaning of stored option values.
    EXPECT_EQ(quint32(kgoEnableCalculateRecNo), 1u << 9);
    TkvcQueryOptions o = kqoAppendOnInsert | kgoExecTransaction;
    EXPECT_TRUE(o.testFlag(kgoExecTransaction));
    EXPECT_FALSE(o.testFlag(kqoInsertOnInsert));
}
