#include "FrameworkFixture.h"

#include "common2/core/kvcFramework.h"
#include "common2/core/utlGuardedSlot.h"
#include "platform/data/DB.h"

#include <QPushButton>

#include <stdexcept>

using GuardedSlots = FrameworkFixture;

// A failing handler behind a button: whatever the exception policy says, the
// exception reaches the framework's routine and never the event loop.
TEST_F(GuardedSlots, AFailingHandlerIsReportedAndNeverEscapes)
{
    const struct
    {
        const char *name;
        TActionOnException policy;
        int boxes;
    } cases[] = {
        // The user always learns why the action did not happen, whatever the policy.
        {"continue", aoeContinue, 1},
        {"re-raise", aoeReRaise, 1},
        {"abort", aoeAbort, 1},
        {"show", aoeShowException, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TkvcFramework fw;
        fw.defaultActionOnException = c.policy;
        boxes->clear();
        for (int i = 0; i < c.boxes; ++i)
            boxes->answer(mbOK);
        QPushButton button;
        bool after = false;
        QObject::connect(&button, &QPushButton::clicked, &button,
                         GuardedSlot(QStringLiteral("w_test"), [] { throw EDatabaseError("duplicate key"); }));
        QObject::connect(&button, &QPushButton::clicked, &button, [&after] { after = true; });
        EXPECT_NO_THROW(button.click());
        EXPECT_TRUE(after); // the next slot of the signal still runs
        EXPECT_EQ(boxes->count(), c.boxes);
        if (c.boxes) {
            EXPECT_TRUE(boxes->last().text.contains(QStringLiteral("duplicate key\r\nw_test")));
        }
    }
}

TEST_F(GuardedSlots, ASilentAbortEndsTheActionWithoutAWord)
{
    TkvcFramework fw;
    fw.defaultActionOnException = aoeShowException;
    bool ran = false;
    EXPECT_NO_THROW(RunGuarded(QStringLiteral("w_test"), [&ran] {
        ran = true;
        Abort();
    }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(boxes->count(), 0);
}
