/*
 * Checks class names and component lookup on a small widget tree: a vclClassName property takes
 * precedence over the Qt class name, and a grandchild is found by name whatever its case.
 */
#include "platform/vcl/Classes.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(Components, ClassNameAndNestedLookup)
{
    QWidget form;
    form.setObjectName("w_test_form");
    auto *panel = new QWidget(&form);
    auto *button = new QObject(panel);
    button->setObjectName("navb_Post");
    button->setProperty("vclClassName", QStringLiteral("TwwNavButton"));

    EXPECT_EQ(ClassNameOf(&form), "QWidget");
    EXPECT_EQ(ClassNameOf(button), "TwwNavButton");
    EXPECT_EQ(FindComponent(&form, "NAVB_POST"), button);
    EXPECT_EQ(FindComponent(&form, "navb_Insert"), nullptr);
    EXPECT_TRUE(InheritsFromClass(&form, "QObject"));
    EXPECT_FALSE(InheritsFromClass(&form, "QPushButton"));
}
