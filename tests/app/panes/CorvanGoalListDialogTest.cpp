/*
 * Tests the goal list dialog over a small map with three goals: selecting an entry by text or
 * name, the name handed out after closing, the title and OK button, and a map deleted under the
 * open dialog. Every test gets a new map and a new dialog from SetUp, and the dialog goes before
 * its map in TearDown. Selection is read from the list widget itself, and the chosen name only
 * from selectedGoalName.
 */
#include "CorvanGoalListDialog.h"

#include "OvQGoalData.h"
#include "OvQGoalListBox.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQPushButton.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidgetItem>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <memory>

namespace
{

class GoalListDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myMap = new OvQMapData(OvQMapId(QStringLiteral("goal dialog test")));
    for (const QString &name : {QStringLiteral("Kitchen"), QStringLiteral("Lobby"), QStringLiteral("Dock")})
    {
      OvQGoalData *goal = new OvQGoalData(name, 0, 0, false, 0.0);
      EXPECT_TRUE(myMap->addObject(QStringLiteral("Goal"), goal, false, true));
    }
    myMap->setInitialized(true);
    dialog = std::make_unique<CorvanGoalListDialog>(QStringLiteral("Pick a goal"), myMap.data());
  }

  // One test deletes the map itself. The QPointer is null then, and deleting null does nothing, so
  // this works for both cases.
  void TearDown() override
  {
    dialog.reset();
    delete myMap.data();
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Gives a null string when no entry is current, which no goal name in the map equals.
  QString currentText() const
  {
    QListWidgetItem *item = dialog->goalListBox()->listBox()->currentItem();
    return item != nullptr ? item->text() : QString();
  }

  QPointer<OvQMapData> myMap;
  std::unique_ptr<CorvanGoalListDialog> dialog;
};

TEST_F(GoalListDialogTest, TextSelectsTheEntryRegardlessOfCaseAndAnUnknownTextChangesNothing)
{
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pick a goal"));
  dialog->selectGoalText(QStringLiteral("lOBBY"));
  EXPECT_EQ(currentText(), QStringLiteral("Lobby"));

  dialog->selectGoalText(QStringLiteral("Garage"));
  EXPECT_EQ(currentText(), QStringLiteral("Lobby"));

  dialog->setCurrentGoal(QStringLiteral("Kitchen"));
  EXPECT_EQ(currentText(), QStringLiteral("Kitchen"));
}

// OK without a current goal still closes with 1, so a caller learns only from the null name that
// nothing was chosen.
TEST_F(GoalListDialogTest, TheChosenNameComesOnlyAfterOkWithACurrentGoal)
{
  struct Case
  {
    const char *what;
    const char *currentGoal; // null: none current
    bool isOk;
    int closedWith;
    QString name;
  };
  const Case cases[] = {
      {"OK with a current goal", "Dock", true, 1, QStringLiteral("Dock")},
      {"Cancel with a current goal", "Dock", false, 0, QString()},
      {"OK without a current goal", nullptr, true, 1, QString()},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    // A fresh dialog for each case.
    TearDown();
    // SetUp and TearDown are called by hand between cases; gtest's own TearDown at the end clears
    // the last one.
    SetUp();
    // The spy has to exist before the click, which closes the dialog at once.
    QSignalSpy closed(dialog.get(), &CorvanGoalListDialog::dialogClosed);
    if (testCase.currentGoal != nullptr)
      dialog->setCurrentGoal(QLatin1String(testCase.currentGoal));
    else
      dialog->goalListBox()->setCurrentGoal(nullptr);
    dialog->show();
    (testCase.isOk ? dialog->okButton() : dialog->cancelButton())->click();

    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), testCase.closedWith);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->selectedGoalName(), testCase.name);
    // QString compares a null and an empty string as equal, so the null state needs its own check.
    EXPECT_EQ(dialog->selectedGoalName().isNull(), testCase.name.isNull());
  }
}

TEST_F(GoalListDialogTest, TitleAndOkButtonFollowTheCaller)
{
  dialog->setTitle(QStringLiteral("Goals of <b>Lobby</b>:"));
  ASSERT_NE(dialog->goalListBox()->titleLabel(), nullptr);
  EXPECT_EQ(dialog->goalListBox()->titleLabel()->text(), QStringLiteral("Goals of <b>Lobby</b>:"));
  // Plain text keeps the label from rendering names that look like markup.
  EXPECT_EQ(dialog->goalListBox()->titleLabel()->textFormat(), Qt::PlainText);

  dialog->setOkEnabled(false);
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  dialog->setOkEnabled(true);
  EXPECT_TRUE(dialog->okButton()->isEnabled());
}

// The dialog outlives the map here. Setting a goal reports the failed condition, and the later
// calls must neither crash nor bring back a name from the deleted list.
TEST_F(GoalListDialogTest, AGoalListThatIsGoneIsNeverReadAgain)
{
  delete myMap.data();
  processPostedEvents();

  QtMessageCapture messages;
  dialog->setCurrentGoal(QStringLiteral("Dock"));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"(myGoalListBox != NULL) && (myGoalList != NULL)\"")));
  dialog->selectGoalText(QStringLiteral("Dock"));
  dialog->okButton()->click();
  EXPECT_TRUE(dialog->selectedGoalName().isNull());
}

} // namespace
