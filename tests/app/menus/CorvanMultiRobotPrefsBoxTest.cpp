// The "&Multi-Robot" page of the Tools menu's preferences dialog, in a real
// main window of several robots whose robot list highlights one of them:
// the page exists only when the program watches several robots; Clear All
// accepted stores the seven switches as false and ends the highlight at
// once; Cancel keeps what is stored. And the page on its own: binding moves
// the boxes from one object to another without writing into either.

#include "CorvanMenuTools.h"
#include "CorvanMultiRobotPrefsBox.h"
#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanPaneRobots.h"
#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "OvQCheckBox.h"
#include "OvQPushButton.h"
#include "OvQRobotStatusData.h"
#include "OvQUserPrefsDialog.h"

#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <vector>

namespace
{
using Prefs = CorvanMultiRobotUserPrefs;

/// A switch: its key under "/MultiRobotPrefs" and its getter.
struct Switch
{
  const char *key;
  bool (Prefs::*get)() const;
};

/// The switches in the order of the page's boxes.
const Switch PAGE_SWITCHES[] = {
    {"/isNotifyPendingPopupMsg", &Prefs::isNotifyPendingPopupMsg},
    {"/isNotifyPendingSystemMsg", &Prefs::isNotifyPendingSystemMsg},
    {"/isNotifyDisconnect", &Prefs::isNotifyDisconnect},
    {"/isNotifyLost", &Prefs::isNotifyLost},
    {"/isNotifyMotorsDisabled", &Prefs::isNotifyMotorsDisabled},
    {"/isNotifyPaused", &Prefs::isNotifyPaused},
    {"/isNotifyDockingShutdown", &Prefs::isNotifyDockingShutdown},
};

/// The page's boxes, checked or not, top to bottom.
std::vector<bool> boxStates(const CorvanMultiRobotPrefsBox *page)
{
  std::vector<bool> states;
  for (const OvQCheckBox *checkBox : page->checkBoxes())
    states.push_back(checkBox->isChecked());
  return states;
}

/// The object's switches in the page's order.
std::vector<bool> switchStates(const Prefs &prefs)
{
  std::vector<bool> states;
  for (const Switch &s : PAGE_SWITCHES)
    states.push_back((prefs.*s.get)());
  return states;
}

/// What the settings hold for each switch, in the page's order ("true",
/// "false", or empty when missing).
std::vector<QString> storedSwitches()
{
  std::unique_ptr<QSettings> settings(OvQEnv::getIt()->createSettings());
  std::vector<QString> stored;
  for (const Switch &s : PAGE_SWITCHES)
    stored.push_back(settings->value(QStringLiteral("/MultiRobotPrefs") + QLatin1String(s.key)).toString());
  return stored;
}

QStringList tabTexts(const OvQUserPrefsDialog *dialog)
{
  QStringList tabs;
  for (int i = 0; i < dialog->tabWidget()->count(); ++i)
    tabs << dialog->tabWidget()->tabText(i);
  return tabs;
}

/// A shown window of the first of two robots, the other one with its motors
/// disabled, paused and lost, so that its entry in the robot list asks for
/// attention. The switches are stored all on before and after each test.
class MultiRobotPrefsTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
    Prefs(false).saveState();
  }

  void TearDown() override
  {
    MainWindowFixture::TearDown();
    Prefs(false).saveState();
  }

  /// The window of "Alpha", with "Bravo" beside it when several robots are
  /// wanted.
  void openWindow(bool isMultiRobot)
  {
    TestFleetRobot &current = addRobot(QStringLiteral("Alpha"));
    if (!isMultiRobot)
    {
      makeWindow(current.robotId());
      showWindow();
      makeCurrent(current.robotId());
      return;
    }
    other = &addRobot(QStringLiteral("Bravo"));
    other->getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
    other->getRobotStatusData()->setInitialized(true);
    makeWindow(current.robotId());
    showWindow();
    makeCurrent(current.robotId());

    OvQRobotStatusData *status = other->getRobotStatusData();
    status->setMotorsState(1);
    status->setWaitState(OvQRobotStatusData::STATUS_PAUSE, OvQRobotStatusData::WAIT_UNLIMITED);
    status->setLocalizationState(2);
    processPostedEvents();
  }

  /// The Tools menu's preferences dialog, opened as the operator opens it.
  OvQUserPrefsDialog *openPrefsDialog()
  {
    auto *tools = qobject_cast<CorvanMenuTools *>(window->getMenu(CorvanMainWindow::TOOLS_MENU));
    if (tools == nullptr)
      return nullptr;
    tools->prefsAction()->trigger();
    processPostedEvents();
    return tools->prefsDialog();
  }

  /// The dialog's Multi-Robot page, made current; null when it has none.
  static CorvanMultiRobotPrefsBox *multiRobotPage(OvQUserPrefsDialog *dialog)
  {
    for (OvQUserPrefsBox *page : dialog->prefsBoxes())
    {
      if (auto *multiRobot = qobject_cast<CorvanMultiRobotPrefsBox *>(page))
      {
        dialog->tabWidget()->setCurrentWidget(multiRobot);
        processPostedEvents();
        return multiRobot;
      }
    }
    return nullptr;
  }

  /// The other robot's entry in the window's robot list.
  CorvanRobotListItem *otherItem() const
  {
    auto *robots = qobject_cast<CorvanPaneRobots *>(window->getPane(CorvanMainWindow::ROBOTS_PANE));
    if (robots == nullptr)
      return nullptr;
    return robots->robotList()->itemAt(robots->robotList()->findRow(other->robotId()));
  }

  /// The window of several robots, the other robot's entry highlighted,
  /// and the preferences dialog open at its Multi-Robot page.
  void openMultiRobotPage()
  {
    openWindow(true);
    item = otherItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isFlash());
    dialog = openPrefsDialog();
    ASSERT_NE(dialog, nullptr);
    page = multiRobotPage(dialog);
    ASSERT_NE(page, nullptr);
  }

  TestFleetRobot *other = nullptr;
  CorvanRobotListItem *item = nullptr;
  OvQUserPrefsDialog *dialog = nullptr;
  CorvanMultiRobotPrefsBox *page = nullptr;
};

} // namespace

TEST_F(MultiRobotPrefsTest, ThePreferencesDialogEndsWithTheMultiRobotPageOnlyWhenSeveralRobotsAreWatched)
{
  for (bool isMultiRobot : {false, true})
  {
    SCOPED_TRACE(isMultiRobot);
    openWindow(isMultiRobot);
    dialog = openPrefsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    const QStringList tabs = tabTexts(dialog);
    EXPECT_EQ(tabs.count(QStringLiteral("&Multi-Robot")), isMultiRobot ? 1 : 0) << tabs.join(", ").toStdString();
    // Every tab is in sight, none behind scroll arrows.
    const QTabBar *tabBar = dialog->tabWidget()->tabBar();
    for (int i = 0; i < tabBar->count(); ++i)
      EXPECT_LE(tabBar->tabRect(i).right(), tabBar->rect().right()) << tabs.at(i).toStdString();
    if (isMultiRobot)
    {
      EXPECT_EQ(tabs.last(), QStringLiteral("&Multi-Robot"));
      page = multiRobotPage(dialog);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->getAppUserPrefs(), window->multiRobotPrefs());
      EXPECT_NE(page->getUserPrefs(), window->multiRobotPrefs()) << "the page edits a copy";
      EXPECT_TRUE(page->isEnabled());

      QStringList labels;
      for (const OvQCheckBox *checkBox : page->checkBoxes())
        labels << checkBox->text();
      EXPECT_EQ(labels, (QStringList{"Message from robot pending",
                                     QStringLiteral("%1 message pending").arg(OvQEnv::getIt()->getAppName()),
                                     "Robot disconnected", "Robot lost", "Robot motors disabled", "Robot paused",
                                     "Docking robot shutdown"}));
      EXPECT_EQ(page->checkBoxes().at(0)->toolTip(),
                QStringLiteral("Includes \"Message of the Day\" and other popups from server"));
      EXPECT_EQ(page->selectAllButton()->text(), QStringLiteral("Select All"));
      EXPECT_EQ(page->clearAllButton()->text(), QStringLiteral("Clear All"));
      // At the dialog's size every box is in sight, above the buttons.
      auto *scrollArea = page->findChild<QScrollArea *>();
      ASSERT_NE(scrollArea, nullptr);
      const int buttonsTop = page->selectAllButton()->mapTo(page, QPoint(0, 0)).y();
      EXPECT_LE(scrollArea->geometry().bottom(), buttonsTop);
      for (const OvQCheckBox *checkBox : page->checkBoxes())
      {
        const QRect shown = checkBox->visibleRegion().boundingRect();
        EXPECT_EQ(shown.size(), checkBox->size()) << checkBox->text().toStdString() << " is hidden in part";
      }
    }
    dialog->reject();
    window.reset();
    fleet.reset();
    processPostedEvents();
  }
}

TEST_F(MultiRobotPrefsTest, ClearAllAcceptedStoresSevenFalseKeysAndEndsTheHighlightAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(openMultiRobotPage());
  EXPECT_EQ(boxStates(page), std::vector<bool>(7, true));

  QTest::mouseClick(page->clearAllButton(), Qt::LeftButton);
  EXPECT_EQ(boxStates(page), std::vector<bool>(7, false));
  // Nothing takes effect before OK.
  EXPECT_EQ(switchStates(*window->multiRobotPrefs()), std::vector<bool>(7, true));
  EXPECT_EQ(storedSwitches(), std::vector<QString>(7, QStringLiteral("true")));
  EXPECT_TRUE(item->isFlash());

  QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(storedSwitches(), std::vector<QString>(7, QStringLiteral("false")));
  EXPECT_EQ(switchStates(Prefs(true)), std::vector<bool>(7, false));
  EXPECT_EQ(switchStates(*window->multiRobotPrefs()), std::vector<bool>(7, false));
  EXPECT_FALSE(item->isFlash());

  // Select All, accepted, brings the highlight back.
  openPrefsDialog();
  EXPECT_EQ(boxStates(page), std::vector<bool>(7, false));
  QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
  QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  EXPECT_EQ(storedSwitches(), std::vector<QString>(7, QStringLiteral("true")));
  EXPECT_TRUE(item->isFlash());
}

TEST_F(MultiRobotPrefsTest, CancelKeepsTheStoredSwitchesAndShowsThemAgain)
{
  {
    Prefs stored(false);
    stored.setNotifyLost(false);
    stored.setNotifyDockingShutdown(false);
    stored.saveState();
  }
  const std::vector<bool> kept{true, true, true, false, true, true, false};
  const std::vector<QString> keptText{"true", "true", "true", "false", "true", "true", "false"};
  ASSERT_NO_FATAL_FAILURE(openMultiRobotPage());
  EXPECT_EQ(boxStates(page), kept);

  QTest::mouseClick(page->clearAllButton(), Qt::LeftButton);
  QTest::mouseClick(page->checkBoxes().at(3), Qt::LeftButton);
  ASSERT_TRUE(page->checkBoxes().at(3)->isChecked());
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(storedSwitches(), keptText);
  EXPECT_EQ(switchStates(*window->multiRobotPrefs()), kept);
  EXPECT_EQ(switchStates(*page->getMultiRobotUserPrefs()), kept);
  EXPECT_TRUE(item->isFlash());

  openPrefsDialog();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(boxStates(page), kept);
  // A box clicked after the cancel writes into the page's copy again.
  QTest::mouseClick(page->checkBoxes().at(3), Qt::LeftButton);
  EXPECT_TRUE(page->getMultiRobotUserPrefs()->isNotifyLost());
  EXPECT_FALSE(window->multiRobotPrefs()->isNotifyLost());
  dialog->reject();
}

TEST(MultiRobotPrefsBoxTest, BindingMovesTheBoxesToTheNewObjectWithoutWritingIntoEither)
{
  Prefs first(false);
  Prefs second(false);
  second.setNotifyPendingPopupMsg(false);
  second.setNotifyPaused(false);
  CorvanMultiRobotPrefsBox page(&first);
  EXPECT_EQ(boxStates(&page), std::vector<bool>(7, true));
  QSignalSpy firstChanges(&first, &OvQUserPrefs::prefsChanged);
  QSignalSpy secondChanges(&second, &OvQUserPrefs::prefsChanged);

  page.setUserPrefs(&second);
  page.setUserPrefs(&second);
  const std::vector<bool> secondStates{false, true, true, true, true, false, true};
  EXPECT_EQ(boxStates(&page), secondStates);
  EXPECT_EQ(page.getMultiRobotUserPrefs(), &second);
  EXPECT_EQ(switchStates(first), std::vector<bool>(7, true));
  EXPECT_EQ(switchStates(second), secondStates);
  EXPECT_EQ(firstChanges.count(), 0);
  EXPECT_EQ(secondChanges.count(), 0);

  page.handleClearAllClicked();
  EXPECT_EQ(switchStates(second), std::vector<bool>(7, false));
  EXPECT_EQ(secondChanges.count(), 5) << "one notice for each switch that changed";
  EXPECT_EQ(switchStates(first), std::vector<bool>(7, true));

  // No object leaves a disabled page that writes nowhere.
  page.setUserPrefs(nullptr);
  EXPECT_FALSE(page.isEnabled());
  EXPECT_EQ(page.getMultiRobotUserPrefs(), nullptr);
  page.handleSelectAllClicked();
  EXPECT_EQ(switchStates(second), std::vector<bool>(7, false));
  EXPECT_EQ(switchStates(first), std::vector<bool>(7, true));
}
