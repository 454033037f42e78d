/*
 * Checks that message boxes are answered from a script instead of being shown. While a
 * ScriptedMessageBoxes lives, MessageBoxService has a handler: MessageDlg and ShowMessage take the
 * next scripted button and leave their request in asked(). The script must therefore list its
 * answers in the order of the calls.
 */
#include "platform/win/MessageBoxService.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(MessageBoxes, ScriptAnswersInOrderAndKeepsTheRequests)
{
    ScriptedMessageBoxes boxes{mbYes, mbNo, mbOK};
    EXPECT_TRUE(MessageBoxService::hasHandler());
    EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYesNo, "Confirm"), mrYes);
    EXPECT_EQ(MessageDlg("Really?", mtWarning, mbYesNoCancel), mrNo);
    ShowMessage("Done");
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.asked()[0].caption, "Confirm");
    EXPECT_EQ(boxes.asked()[0].text, "Delete?");
    EXPECT_EQ(boxes.asked()[0].type, mtConfirmation);
    EXPECT_EQ(boxes.asked()[1].buttons, mbYesNoCancel);
    EXPECT_EQ(boxes.last().text, "Done");
    EXPECT_EQ(boxes.last().buttons, mbOK);
}

TEST(MessageBoxes, ScriptRestoresRealBoxesWhenItEnds)
{
    {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(MessageBoxService::hasHandler());
    }
    EXPECT_FALSE(MessageBoxService::hasHandler());
}

TEST(MessageBoxes, UnexpectedBoxFailsAndAnswersCancel)
{
    // The macro demands exactly one failure with this text. The box is still answered with
    // mrCancel, so the inner comparison holds and adds no second failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            EXPECT_EQ(MessageDlg("Surprise", mtError, mbOKCancel), mrCancel);
        },
        "Unexpected message box");
}

TEST(MessageBoxes, ModalResultsOfButtons)
{
    const std::pair<TMsgDlgBtn, TModalResult> map[] = {
        {mbYes, mrYes},     {mbNo, mrNo},         {mbOK, mrOk},   {mbCancel, mrCancel},   {mbAbort, mrAbort},
        {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll}, {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll},
        {mbHelp, mrNone},   {mbNone, mrNone}};
    for (const auto &[b, r] : map)
        EXPECT_EQ(ModalResultOf(b), r) << int(b);
}
