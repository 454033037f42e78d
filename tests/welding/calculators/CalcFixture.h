#pragma once
// The calculator windows' tests run with the welding units started and the
// settings in a file of a temporary folder, under a user of their own.
#include "support/DeliveredDatabase.h"
#include "support/TempFolder.h"

#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/win/KeyStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

class CalcWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The units' start has opened the settings of the test program's
        // folder: start the store again on a file of the temporary folder.
        FinalizePrgState();
        InitializePrgState();
        KeyStore::SetUserFolder(tmp.file("user"));
        KeyStore::SetMachineFolder(tmp.file("machine"));
        PrgStateXMLFile = tmp.file("Tessaro.cfg.xml");
        SetPrgStateUserNameFunc([] { return QStringLiteral("tester"); });
        SetCurrentLanguage(7);
    }
    void TearDown() override
    {
        SetCurrentLanguage(7);
        SetPrgStateUserNameFunc(nullptr);
        KeyStore::SetUserFolder(QString());
        KeyStore::SetMachineFolder(QString());
    }
    // Gives a field the input focus as a click would.
    static void focus(QWidget *w)
    {
        QWidget *window = w->window();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        w->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    // Types a text into a field that has the focus, replacing what it holds.
    static void typeInto(QLineEdit *e, const QString &text)
    {
        focus(e);
        e->selectAll();
        e->insert(text);
    }
    static bool red(const QLineEdit *e) { return e->palette().color(QPalette::Text) == QColor(Qt::red); }
    // Types an input that its field refuses: the field turns red and the
    // result empty; typing back what it held undoes both.
    static void expectRefused(QLineEdit *field, const QString &text, QLineEdit *result)
    {
        SCOPED_TRACE(field->objectName().toStdString() + " " + text.toStdString());
        const QString before = field->text();
        typeInto(field, text);
        EXPECT_TRUE(red(field));
        EXPECT_TRUE(result->text().isEmpty()) << result->text().toStdString();
        typeInto(field, before);
        EXPECT_FALSE(red(field));
        EXPECT_FALSE(result->text().isEmpty());
    }

    TempFolder tmp;
    WeldingUnits units;
};
