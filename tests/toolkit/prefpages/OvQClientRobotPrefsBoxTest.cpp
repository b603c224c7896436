/*
 * Tests the communication preferences page and the advanced page with its table of refresh
 * intervals. Values start in the robot's live preferences, are copied into the object a page works
 * on, and are shown in check boxes or table cells; savePrefs() carries edits back and resetPrefs()
 * drops them. The advanced page saves into the object it was given, so its edits reach the live
 * preferences only when the communication page is saved too. The fixture supplies a networked
 * robot and a settings store for each test. Server preferences and the current robot are shared
 * through OvQEnv, so tests that change them put them back.
 */
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCheckBox.h"
#include "OvQClientRobotAdvancedPrefsBox.h"
#include "OvQClientRobotPrefsBox.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQComboBox.h"
#include "OvQLabel.h"
#include "OvQLoginInfoBox.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPushButton.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQTable.h"
#include "OvQUserPrefsSingleDialog.h"
#include "OvQVideoData.h"

#include "MessageBoxAnswers.h"
#include "PrefsTestStore.h"
#include "TestNetworkedRobot.h"
#include "ToolkitTestSupport.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// Tests that need another robot use ROBOT_ID + 1 and ROBOT_ID + 2, which keeps them apart from the
// fixture's robot.
constexpr int ROBOT_ID = 4711;

/// Rows of the advanced page: label to interval text.
QMap<QString, QString> rows(OvQClientRobotAdvancedPrefsBox *box)
{
  QMap<QString, QString> result;
  OvQTable *table = box->table();
  for (int row = 0; row < table->rowCount(); ++row)
  {
    QTableWidgetItem *label = table->item(row, OvQClientRobotAdvancedPrefsBox::COL_LABEL);
    QTableWidgetItem *interval = table->item(row, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL);
    result.insert(label != nullptr ? label->text() : QString(),
                  interval != nullptr ? interval->text() : QStringLiteral("<none>"));
  }
  return result;
}

// Finds a row by the data name in the hidden name column and gives -1 when the name is not listed.
// Rows are sorted by label, so look the index up again after the table has been refilled.
int rowOf(OvQClientRobotAdvancedPrefsBox *box, const QString &dataName)
{
  OvQTable *table = box->table();
  for (int row = 0; row < table->rowCount(); ++row)
  {
    QTableWidgetItem *name = table->item(row, OvQClientRobotAdvancedPrefsBox::COL_NAME);
    if (name != nullptr && name->text() == dataName)
      return row;
  }
  return -1;
}

void setInterval(OvQClientRobotAdvancedPrefsBox *box, const QString &dataName, const QString &text)
{
  const int row = rowOf(box, dataName);
  // A fatal assertion leaves only this helper, not the test that called it. It keeps item() from
  // being asked for row -1 and its result from being dereferenced.
  ASSERT_GE(row, 0) << qPrintable(dataName);
  box->table()->item(row, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL)->setText(text);
}

/// Answers the next modal dialog that opens with OK or Cancel.
void answerNextDialog(bool isOk)
{
  // Has to be queued before the click that opens the dialog. That click does not return while the
  // dialog is open, so the zero timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [isOk]() {
    QWidget *modal = QApplication::activeModalWidget();
    QDialog *dialog = qobject_cast<QDialog *>(modal);
    if (dialog == nullptr)
      return;
    if (isOk)
      dialog->accept();
    else
      dialog->reject();
    // A dialog may refuse to close on accept(), for instance when its input does not verify.
    // Rejecting it then ends the modal loop, so the test fails on its checks instead of hanging.
    if (dialog->isVisible())
      dialog->reject();
  });
}

// The common start of the message; the tests append the singular or plural sentence and the labels
// of the bad fields.
const QString INTERVAL_TEXT = QStringLiteral(
  "Each interval must be between 100 and 9999 (msecs), or must be\n"
  "set to 0 (zero) to indicate that the data should not be sent.\n\n");

class ClientRobotPrefsBoxTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    // The set names the data the robot offers. Tests depend on it: "dockData" is absent and must
    // get no row, while "mapData" is offered and still must get none.
    myRobot = std::make_unique<TestNetworkedRobot>(
      ROBOT_ID, QSet<QString>{QStringLiteral("robotData"), QStringLiteral("mapData"),
                              QStringLiteral("locData"), QStringLiteral("pathData")});
    processPostedEvents();
  }
  void TearDown() override
  {
    // The robot goes before the base class takes its store down, in the reverse order of SetUp().
    myRobot.reset();
    PrefsStoreTest::TearDown();
  }

  // The preferences that belong to the fixture's robot. They stay reachable while another robot is
  // current, which lets a test prove that they were left alone.
  OvQClientRobotUserPrefs *live() { return TestNetworkedRobot::livePrefs(); }

  /// Registers a server drawing with the robot's prototypes, as the list of
  /// drawings the server sends does.
  bool announceDrawing(const QString &name)
  {
    return myRobot->registerPrototype(name, QStringLiteral("polyPoints"), Qt::blue, Qt::blue, 1, 35,
                                      OvQMapPrototypeMgr::DEFAULT_ON);
  }

  std::unique_ptr<TestNetworkedRobot> myRobot;
};

} // namespace

TEST_F(ClientRobotPrefsBoxTest, PageWorksOnACopyOfTheLiveObject)
{
  // Both switches are set against their defaults, which are off for TCP only and on for retry. A
  // page that ignored the live object would therefore show the wrong boxes.
  live()->setTcpOnly(true);
  live()->setRetryConnect(false);
  OvQClientRobotPrefsBox page(nullptr);
  EXPECT_EQ(QStringLiteral("&Comm"), page.getTabLabel());
  EXPECT_EQ(live(), page.getAppUserPrefs());
  ASSERT_NE(nullptr, page.getClientRobotUserPrefs());
  EXPECT_NE(live(), page.getClientRobotUserPrefs());
  // The copy is a child of the page, so Qt deletes it together with the page.
  EXPECT_EQ(&page, page.getClientRobotUserPrefs()->parent());
  EXPECT_TRUE(page.tcpOnlyCheckBox()->isChecked());
  EXPECT_FALSE(page.retryConnectCheckBox()->isChecked());
  EXPECT_EQ(QStringLiteral("&TCP/IP only"), page.tcpOnlyCheckBox()->text());
  EXPECT_EQ(QStringLiteral("Retr&y until connection established"),
            page.retryConnectCheckBox()->text());
  EXPECT_EQ(QStringLiteral("&Advanced..."), page.advancedButton()->text());
  EXPECT_TRUE(page.noticeLabel()->text().isEmpty());
  // The advanced box does not exist until the button is first clicked.
  EXPECT_EQ(nullptr, page.advancedBox());

  // Toggling edits the copy only.
  page.tcpOnlyCheckBox()->setChecked(false);
  EXPECT_FALSE(page.getClientRobotUserPrefs()->isTcpOnly());
  EXPECT_TRUE(live()->isTcpOnly());
}

TEST_F(ClientRobotPrefsBoxTest, NoticeFollowsTheConnectionSwitches)
{
  OvQClientRobotPrefsBox page(nullptr);
  const int noticeHeight = page.noticeLabel()->minimumHeight();
  EXPECT_GT(noticeHeight, 0);
  // Equal minimum and maximum heights fix the label's height, so a notice that comes or goes does
  // not move the rest of the page.
  EXPECT_EQ(noticeHeight, page.noticeLabel()->maximumHeight());

  page.tcpOnlyCheckBox()->toggle();
  EXPECT_EQ(QStringLiteral(
              "Connection changes will take effect the next time that the application is run."),
            page.noticeLabel()->text());
  EXPECT_EQ(noticeHeight, page.noticeLabel()->height() > 0 ? page.noticeLabel()->minimumHeight()
                                                            : noticeHeight);
  // The second toggle restores the starting value, so there is no change left to announce.
  page.tcpOnlyCheckBox()->toggle();
  EXPECT_TRUE(page.noticeLabel()->text().isEmpty());

  page.retryConnectCheckBox()->toggle();
  EXPECT_FALSE(page.noticeLabel()->text().isEmpty());
  // After saving, the copy and the live object agree again, which clears the notice although the
  // switch keeps its new position.
  page.savePrefs();
  EXPECT_TRUE(page.noticeLabel()->text().isEmpty());
  EXPECT_EQ(page.retryConnectCheckBox()->isChecked(), live()->isRetryConnect());
}

TEST_F(ClientRobotPrefsBoxTest, SaveWritesTheLiveGroupAndTheServer)
{
  // The server preferences outlive this test, so a clone is kept and written back at the end.
  // Without that, later tests would start with "robot7:7000" as their server.
  std::unique_ptr<OvQUserPrefs> kept(OvQEnv::getIt()->getRobotServerUserPrefs()->clone());
  OvQClientRobotPrefsBox page(nullptr);
  const bool wasTcpOnly = live()->isTcpOnly();
  // Inverting the present value guarantees a real change, whatever the live object held before.
  page.tcpOnlyCheckBox()->setChecked(!wasTcpOnly);
  page.loginInfoBox()->setSelectedRobotServer(QStringLiteral("robot7:7000"));
  page.savePrefs();
  EXPECT_EQ(!wasTcpOnly, live()->isTcpOnly());
  EXPECT_EQ(QStringLiteral("robot7:7000"),
            OvQEnv::getIt()->getRobotServerUserPrefs()->getCurrent());
  // Reading the settings store itself shows that the value was made persistent and did not just
  // reach the live object.
  auto settings = openNative();
  EXPECT_EQ(!wasTcpOnly, settings->value(QStringLiteral("Client/isTcpOnly")).toBool());
  OvQEnv::getIt()->getRobotServerUserPrefs()->setPrefs(kept.get());
}

TEST_F(ClientRobotPrefsBoxTest, ServerFieldShowsTheCurrentServerThenTheHistory)
{
  OvQRobotServerUserPrefs *servers = OvQEnv::getIt()->getRobotServerUserPrefs();
  std::unique_ptr<OvQUserPrefs> kept(servers->clone());
  // Each new current server pushes the previous one into the history. Setting "older" and then
  // "newer" must therefore list "newer" at index 0 and "older" at index 1.
  servers->setCurrent(QStringLiteral("older"));
  servers->setCurrent(QStringLiteral("newer"));
  {
    // The page lives in an inner block, so it is gone before the kept servers are written back.
    OvQClientRobotPrefsBox page(nullptr);
    OvQComboBox *combo = page.loginInfoBox()->serverCombo();
    ASSERT_NE(nullptr, combo);
    ASSERT_GE(combo->count(), 2);
    EXPECT_EQ(QStringLiteral("newer"), combo->itemText(0));
    EXPECT_EQ(QStringLiteral("older"), combo->itemText(1));
    EXPECT_EQ(QStringLiteral("newer"), page.loginInfoBox()->getServerText());

    // Saving makes the typed server current and refills the field.
    page.loginInfoBox()->setSelectedRobotServer(QStringLiteral("typed:7000"));
    // "typed:7000" moves to the front and "newer" slips to index 1. The combo pointer stays
    // usable, as the field is refilled and not replaced.
    page.savePrefs();
    EXPECT_EQ(QStringLiteral("typed:7000"), servers->getCurrent());
    EXPECT_EQ(QStringLiteral("typed:7000"), combo->itemText(0));
    EXPECT_EQ(QStringLiteral("newer"), combo->itemText(1));
  }
  servers->setPrefs(kept.get());
}

TEST_F(ClientRobotPrefsBoxTest, ResetTakesTheLiveValuesBack)
{
  OvQClientRobotPrefsBox page(nullptr);
  const bool wasTcpOnly = live()->isTcpOnly();
  page.tcpOnlyCheckBox()->setChecked(!wasTcpOnly);
  // Reset has to restore three things together: the working copy, the check box and the empty
  // notice.
  page.resetPrefs();
  EXPECT_EQ(wasTcpOnly, page.tcpOnlyCheckBox()->isChecked());
  EXPECT_EQ(wasTcpOnly, page.getClientRobotUserPrefs()->isTcpOnly());
  EXPECT_TRUE(page.noticeLabel()->text().isEmpty());
}

TEST_F(ClientRobotPrefsBoxTest, WithoutANetworkedRobotThePageKeepsDefaultsToItself)
{
  // This toolkit has no networked robot behind it, so the page finds no application preferences
  // and falls back to the defaults.
  TestRobotToolkit plain(ROBOT_ID + 1);
  OvQEnv::getIt()->addToolkit(&plain);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 1);
  {
    OvQClientRobotPrefsBox page(nullptr);
    EXPECT_EQ(nullptr, page.getAppUserPrefs());
    EXPECT_FALSE(page.tcpOnlyCheckBox()->isChecked());
    EXPECT_TRUE(page.retryConnectCheckBox()->isChecked());
    const bool wasTcpOnly = live()->isTcpOnly();
    page.tcpOnlyCheckBox()->setChecked(!wasTcpOnly);
    // With no application object to write to, saving must not fall back to the preferences of the
    // fixture's robot.
    page.savePrefs();
    EXPECT_EQ(wasTcpOnly, live()->isTcpOnly());
  }
  // The fixture's robot becomes current again before the other toolkit is removed. The removal
  // must happen inside this test, because OvQEnv was given the address of a local object.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  OvQEnv::getIt()->removeToolkit(ROBOT_ID + 1);
}

TEST_F(ClientRobotPrefsBoxTest, PageWithoutPreferencesDisablesTheSwitches)
{
  OvQClientRobotPrefsBox page(nullptr);
  page.setUserPrefs(static_cast<OvQUserPrefs *>(nullptr));
  EXPECT_FALSE(page.tcpOnlyCheckBox()->isEnabled());
  EXPECT_FALSE(page.retryConnectCheckBox()->isEnabled());
  QtMessageCapture capture;
  // Calls the slot directly, because a disabled check box gives the user no way to reach it. With
  // no preferences set, it logs the assertion and returns.
  page.handleTcpOnlyToggled(true);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"up != NULL\"")));

  OvQClientRobotUserPrefs other(false);
  other.setTcpOnly(true);
  page.setUserPrefs(&other);
  EXPECT_TRUE(page.tcpOnlyCheckBox()->isEnabled());
  EXPECT_TRUE(page.tcpOnlyCheckBox()->isChecked());
  // Switching objects leaves no second connection behind.
  page.setUserPrefs(&other);
  page.tcpOnlyCheckBox()->setChecked(false);
  EXPECT_FALSE(other.isTcpOnly());
  EXPECT_FALSE(page.noticeLabel()->text().isEmpty());
}

TEST_F(ClientRobotPrefsBoxTest, AdvancedRowsFollowTheServerAndTheDataTypes)
{
  // The server announced the drawing "laserCurrent"; "ghostData" is a custom
  // type that no prototype of the robot names.
  ASSERT_TRUE(announceDrawing(QStringLiteral("laserCurrent")));
  // Both names get an interval, but only "laserCurrent" has a prototype to take a label from.
  // "ghostData" is therefore skipped with a logged message.
  live()->setRequestInterval(QStringLiteral("laserCurrent"), 700);
  live()->setRequestInterval(QStringLiteral("ghostData"), 900);
  processPostedEvents();
  QtMessageCapture capture;
  OvQClientRobotAdvancedPrefsBox page(nullptr);
  EXPECT_EQ(QStringLiteral("&Advanced Comm"), page.getTabLabel());
  const QMap<QString, QString> shown = rows(&page);
  // Offered standard types are listed; "mapData" never (its interval is
  // fixed), "dockData" not since the server does not offer it.
  EXPECT_EQ(-1, rowOf(&page, QStringLiteral("mapData")));
  EXPECT_EQ(-1, rowOf(&page, QStringLiteral("dockData")));
  EXPECT_EQ(-1, rowOf(&page, QStringLiteral("audioVolume")));
  EXPECT_FALSE(shown.contains(QStringLiteral("Docking Status")));
  EXPECT_GE(rowOf(&page, QStringLiteral("robotData")), 0);
  EXPECT_GE(rowOf(&page, QStringLiteral("locData")), 0);
  // A drawing is listed under the name its prototype shows.
  EXPECT_EQ(QStringLiteral("700"), shown.value(QStringLiteral("Laser")));
  EXPECT_GE(rowOf(&page, QStringLiteral("laserCurrent")), 0);
  EXPECT_EQ(-1, rowOf(&page, QStringLiteral("ghostData")));
  EXPECT_TRUE(capture.contains(
    QStringLiteral("OvQClientRobotAdvancedPrefsBox::setUserPrefs() could not find display for ghostData")));
  // The four rows are robotData, locData, pathData and laserCurrent. Of the offered types only
  // mapData is left out, and ghostData adds no row.
  EXPECT_EQ(4, page.table()->rowCount());

  // Sorted by label, name column hidden.
  QStringList labels;
  for (int row = 0; row < page.table()->rowCount(); ++row)
    labels << page.table()->item(row, OvQClientRobotAdvancedPrefsBox::COL_LABEL)->text();
  // Compares the labels with a sorted copy of themselves, so the test does not depend on the exact
  // wording of the standard labels.
  QStringList sorted = labels;
  sorted.sort();
  EXPECT_EQ(sorted, labels);
  EXPECT_TRUE(page.table()->isColumnHidden(OvQClientRobotAdvancedPrefsBox::COL_NAME));
  EXPECT_EQ(QStringLiteral("Refresh Rate (msecs)"),
            page.table()->horizontalHeaderItem(OvQClientRobotAdvancedPrefsBox::COL_INTERVAL)->text());
  // This test sets no interval for robotData, so the cell shows the 100 that the preferences
  // supply themselves.
  const int robotRow = rowOf(&page, QStringLiteral("robotData"));
  EXPECT_EQ(QStringLiteral("100"),
            page.table()->item(robotRow, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL)->text());
  // Only the interval is meant to be edited, so the label cell must lack the editable flag.
  EXPECT_FALSE(page.table()->item(robotRow, OvQClientRobotAdvancedPrefsBox::COL_LABEL)->flags() &
               Qt::ItemIsEditable);
}

TEST_F(ClientRobotPrefsBoxTest, IntervalsAreVerifiedWithTheMessage)
{
  struct Case
  {
    const char *text;
    bool isValid;
  };
  // The limits belong to the valid range: 100 and 9999 pass, 99 and 10000 fail. Zero passes as "do
  // not send" although 1 fails, and an empty text passes because it stands for the built-in
  // interval.
  const Case cases[] = {{"", true},   {"0", true},      {"100", true}, {"9999", true},
                        {"50", false}, {"10000", false}, {"99", false}, {"-5", false},
                        {"1", false},  {"fast", false}};
  OvQClientRobotAdvancedPrefsBox page(nullptr);
  const int robotRow = rowOf(&page, QStringLiteral("robotData"));
  ASSERT_GE(robotRow, 0);
  const QString label =
    page.table()->item(robotRow, OvQClientRobotAdvancedPrefsBox::COL_LABEL)->text();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    // One page serves all the cases. Each text replaces the last in the same cell, so a bad value
    // does not carry over into the next case.
    setInterval(&page, QStringLiteral("robotData"), QString::fromLatin1(c.text));
    // Created anew for each case, so that the count starts at zero. verifyInput(false) must judge
    // the value without opening a box, and verifyInput(true) must open exactly one for a bad
    // value.
    MessageBoxAnswers answers;
    EXPECT_EQ(c.isValid, page.verifyInput(false));
    EXPECT_EQ(0, answers.count());
    EXPECT_EQ(c.isValid, page.verifyInput(true));
    if (c.isValid)
    {
      EXPECT_EQ(0, answers.count());
      continue;
    }
    ASSERT_EQ(1, answers.count());
    // One bad field gives the singular "field", with the label after a tab and an empty line at
    // the end.
    EXPECT_EQ(INTERVAL_TEXT + QStringLiteral("Please correct the following field:\n\t") + label +
                QStringLiteral("\n\n"),
              answers.lastText());
    EXPECT_EQ(QStringLiteral("Tolvane - Invalid Interval"), answers.lastCaption());
    EXPECT_EQ(QStringList{QStringLiteral("OK")}, answers.lastButtons());
  }
}

TEST_F(ClientRobotPrefsBoxTest, SeveralBadIntervalsAreListedEachOnItsLine)
{
  OvQClientRobotAdvancedPrefsBox page(nullptr);
  // One value is below the lower limit and the other above the upper one, so both kinds of error
  // meet in one message.
  setInterval(&page, QStringLiteral("robotData"), QStringLiteral("50"));
  setInterval(&page, QStringLiteral("pathData"), QStringLiteral("10000"));
  const QString robotLabel = page.table()
                               ->item(rowOf(&page, QStringLiteral("robotData")),
                                      OvQClientRobotAdvancedPrefsBox::COL_LABEL)
                               ->text();
  const QString pathLabel = page.table()
                              ->item(rowOf(&page, QStringLiteral("pathData")),
                                     OvQClientRobotAdvancedPrefsBox::COL_LABEL)
                              ->text();
  MessageBoxAnswers answers;
  EXPECT_FALSE(page.verifyInput(true));
  ASSERT_EQ(1, answers.count());
  const QString text = answers.lastText();
  // Two bad fields give the plural "fields". The labels are looked for separately, which leaves
  // their order in the message open.
  EXPECT_TRUE(text.startsWith(INTERVAL_TEXT + QStringLiteral("Please correct the following fields:\n")))
    << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("\t") + robotLabel + QStringLiteral("\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\t") + pathLabel + QStringLiteral("\n")));
}

TEST_F(ClientRobotPrefsBoxTest, SavingStoresIntervalsInTheCopyAndEmptyMeansBuiltIn)
{
  OvQClientRobotUserPrefs working(false);
  // 800 differs from the built-in 500, so the cell shows whether the page reads the object it was
  // given.
  working.setRequestInterval(QStringLiteral("locData"), 800);
  processPostedEvents();
  OvQClientRobotAdvancedPrefsBox page(&working);
  EXPECT_EQ(QStringLiteral("800"), rows(&page).value(page.table()
                                                       ->item(rowOf(&page, QStringLiteral("locData")),
                                                              OvQClientRobotAdvancedPrefsBox::COL_LABEL)
                                                       ->text()));
  // Zero and empty must not be mixed up: "0" is stored as 0 and turns the data off, while an empty
  // cell removes the 800 and brings back the built-in 500.
  setInterval(&page, QStringLiteral("robotData"), QStringLiteral("0"));
  setInterval(&page, QStringLiteral("locData"), QString());
  // Taken before saving, so the check below holds whatever interval the live object has.
  const int liveRobot = live()->getRequestInterval(QStringLiteral("robotData"));
  page.savePrefs();
  EXPECT_EQ(0, working.getRequestInterval(QStringLiteral("robotData")));
  EXPECT_EQ(500, working.getRequestInterval(QStringLiteral("locData")));
  // The page never saves the live object itself.
  EXPECT_EQ(liveRobot, live()->getRequestInterval(QStringLiteral("robotData")));

  // Reset refills the table from the preferences, so the cell that was emptied now shows the 500
  // in effect.
  page.resetPrefs();
  const int locRow = rowOf(&page, QStringLiteral("locData"));
  EXPECT_EQ(QStringLiteral("500"),
            page.table()->item(locRow, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL)->text());
}

TEST_F(ClientRobotPrefsBoxTest, CustomTypeWithoutIntervalShowsAnEmptyCell)
{
  ASSERT_TRUE(announceDrawing(QStringLiteral("sonarCurrent")));
  OvQClientRobotUserPrefs working(false);
  // A custom type has no built-in interval to fall back on. After -1 the getter therefore gives
  // -1, where a standard type such as locData would give its default.
  working.setRequestInterval(QStringLiteral("sonarCurrent"), 300);
  working.setRequestInterval(QStringLiteral("sonarCurrent"), -1);
  processPostedEvents();
  ASSERT_EQ(-1, working.getRequestInterval(QStringLiteral("sonarCurrent")));
  OvQClientRobotAdvancedPrefsBox page(&working);
  const int row = rowOf(&page, QStringLiteral("sonarCurrent"));
  ASSERT_GE(row, 0);
  EXPECT_TRUE(page.table()->item(row, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL)->text().isEmpty());
  // The empty cell must be saved as -1 again. Storing 0 would turn the drawing's data off,
  // although the user changed nothing.
  page.savePrefs();
  EXPECT_EQ(-1, working.getRequestInterval(QStringLiteral("sonarCurrent")));
}

namespace {

/// A camera collection whose cameras the test lists, with or without
/// camera and video data.
class TestCameras : public OvQCameraCollectionData
{
public:
  TestCameras() : OvQCameraCollectionData(ROBOT_ID, nullptr) {}

  QStringList getCameraNames() override { return {QStringLiteral("cam1")}; }
  // The display name is the start of the row labels: "Front Camera" becomes "Front Camera Video"
  // and "Front Camera Slow Video".
  QString getDisplayName(const QString &) override { return QStringLiteral("Front Camera"); }
  // Null means that this camera has no data of its own, so no "Front Camera Data" row may appear.
  OvQCameraData *getCameraData(const QString &) override { return nullptr; }
  // Points at a member, so the video data is valid only as long as this collection.
  OvQVideoData *getVideoData(const QString &) override { return &myVideo; }

  OvQVideoData myVideo{ROBOT_ID, QStringLiteral("cam1"), nullptr};
};

} // namespace

TEST_F(ClientRobotPrefsBoxTest, CameraWithVideoOnlyGetsTheVideoRows)
{
  TestCameras cameras;
  // Has to come before the page is created, since the constructor already fills the table.
  myRobot->setCameraCollection(&cameras);
  OvQClientRobotAdvancedPrefsBox page(nullptr);
  const QMap<QString, QString> shown = rows(&page);
  EXPECT_TRUE(shown.contains(QStringLiteral("Front Camera Video")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Front Camera Slow Video")));
  EXPECT_FALSE(shown.contains(QStringLiteral("Front Camera Data")));
  EXPECT_GE(rowOf(&page, QStringLiteral("cam1_VideoData")), 0);
  EXPECT_GE(rowOf(&page, QStringLiteral("cam1_SlowVideoData")), 0);
  // The robot holds the address of a local object, so it is cleared before that object goes out of
  // scope.
  myRobot->setCameraCollection(nullptr);
}

TEST_F(ClientRobotPrefsBoxTest, EachDataNameHasOneRowAndItsEditIsSaved)
{
  // The robot's toolkit stores the intervals of a camera's data under the
  // camera's data names once the camera's producers have asked for them, and
  // a drawing's under its name.
  TestCameras cameras;
  myRobot->setCameraCollection(&cameras);
  ASSERT_TRUE(announceDrawing(QStringLiteral("laserCurrent")));
  OvQClientRobotUserPrefs working(false);
  // These names can reach the table in two ways: as stored intervals, and through the camera or
  // the drawing's prototype. The test makes sure that both ways end in a single row with the
  // proper label.
  working.setRequestInterval(QStringLiteral("cam1_VideoData"), 200);
  working.setRequestInterval(QStringLiteral("cam1_SlowVideoData"), 2000);
  working.setRequestInterval(QStringLiteral("laserCurrent"), 700);
  processPostedEvents();

  OvQClientRobotAdvancedPrefsBox page(&working);
  OvQTable *table = page.table();
  QStringList names;
  QStringList labels;
  for (int row = 0; row < table->rowCount(); ++row)
  {
    names << table->item(row, OvQClientRobotAdvancedPrefsBox::COL_NAME)->text();
    labels << table->item(row, OvQClientRobotAdvancedPrefsBox::COL_LABEL)->text();
  }
  const struct
  {
    const char *name;
    const char *label;
  } expected[] = {{"cam1_VideoData", "Front Camera Video"},
                  {"cam1_SlowVideoData", "Front Camera Slow Video"},
                  {"laserCurrent", "Laser"}};
  for (const auto &row : expected)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(1, names.count(QLatin1String(row.name)));
    const int index = names.indexOf(QLatin1String(row.name));
    ASSERT_GE(index, 0);
    EXPECT_EQ(QLatin1String(row.label), labels.at(index));
  }
  // A set drops repeated names, so equal sizes prove that each name in the table is unique. Five
  // rows with one name repeated, for example, would give a set of four.
  EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << qPrintable(names.join(' '));

  // The row the user edits is the interval saved.
  const int videoRow = labels.indexOf(QStringLiteral("Front Camera Video"));
  ASSERT_GE(videoRow, 0);
  // Only the video interval changes, from 200 to 400. A second row for the same name could write
  // the old 200 back on saving, and the other two intervals must stay at 2000 and 700.
  table->item(videoRow, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL)->setText(QStringLiteral("400"));
  page.savePrefs();
  EXPECT_EQ(400, working.getRequestInterval(QStringLiteral("cam1_VideoData")));
  EXPECT_EQ(2000, working.getRequestInterval(QStringLiteral("cam1_SlowVideoData")));
  EXPECT_EQ(700, working.getRequestInterval(QStringLiteral("laserCurrent")));
  myRobot->setCameraCollection(nullptr);
}

TEST_F(ClientRobotPrefsBoxTest, WithoutARobotTheTableKeepsItsRows)
{
  OvQClientRobotAdvancedPrefsBox page(nullptr);
  const int rowCount = page.table()->rowCount();
  ASSERT_GT(rowCount, 0);
  // The current robot's toolkit went away.
  {
    // Adding, selecting and removing a toolkit leaves its ID current with no toolkit behind it,
    // which is the state this test needs.
    TestRobotToolkit gone(ROBOT_ID + 2);
    OvQEnv::getIt()->addToolkit(&gone);
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 2);
    OvQEnv::getIt()->removeToolkit(ROBOT_ID + 2);
  }
  ASSERT_EQ(ROBOT_ID + 2, OvQEnv::getIt()->getCurrentRobotId());
  QtMessageCapture capture;
  // Setting the same preferences again makes the page try to refill its table. With no toolkit to
  // ask, it must log the assertion and leave the rows as they are instead of clearing them.
  page.setUserPrefs(page.getUserPrefs());
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"toolkit != NULL\"")));
  EXPECT_EQ(rowCount, page.table()->rowCount());
  // The fixture's robot is made current again, since the current ID is shared through OvQEnv.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
}

TEST_F(ClientRobotPrefsBoxTest, AdvancedDialogIsMadeOnceAndSharesTheWorkingCopy)
{
  OvQClientRobotPrefsBox page(nullptr);
  // The answer is queued first, because click() returns only after the dialog has closed. This
  // first round just creates the dialog and its box.
  answerNextDialog(false);
  page.advancedButton()->click();
  OvQUserPrefsSingleDialog *dialog = page.advancedDialog();
  OvQClientRobotAdvancedPrefsBox *advanced = page.advancedBox();
  ASSERT_NE(nullptr, dialog);
  ASSERT_NE(nullptr, advanced);
  EXPECT_EQ(QStringLiteral("Tolvane - Advanced Comm Preferences"), dialog->windowTitle());
  EXPECT_EQ(advanced, dialog->getPrefsBox());
  // Both pages hold the same object, not equal copies, so intervals saved in the dialog are there
  // when the communication page saves.
  EXPECT_EQ(page.getClientRobotUserPrefs(), advanced->getClientRobotUserPrefs());

  // OK stores the table in the shared copy; the live object waits for the
  // communication page.
  setInterval(advanced, QStringLiteral("robotData"), QStringLiteral("250"));
  answerNextDialog(true);
  page.advancedButton()->click();
  // The second click must reuse the dialog and the box. The pointers taken after the first click
  // are used until the end of the test.
  EXPECT_EQ(dialog, page.advancedDialog());
  EXPECT_EQ(advanced, page.advancedBox());
  EXPECT_EQ(250, page.getClientRobotUserPrefs()->getRequestInterval(QStringLiteral("robotData")));
  EXPECT_NE(250, live()->getRequestInterval(QStringLiteral("robotData")));

  // Cancel reloads the table from the copy.
  setInterval(advanced, QStringLiteral("robotData"), QStringLiteral("300"));
  answerNextDialog(false);
  page.advancedButton()->click();
  // The cancelled 300 is gone, and the cell shows the 250 that the earlier OK stored in the copy.
  EXPECT_EQ(QStringLiteral("250"), advanced->table()
                                     ->item(rowOf(advanced, QStringLiteral("robotData")),
                                            OvQClientRobotAdvancedPrefsBox::COL_INTERVAL)
                                     ->text());

  // Attached right before saving, so that it records only the signals this save causes.
  QSignalSpy spy(live(), &OvQClientRobotUserPrefs::requestIntervalChanged);
  page.savePrefs();
  EXPECT_EQ(250, live()->getRequestInterval(QStringLiteral("robotData")));
  // The signal may arrive after savePrefs() has returned, so events are processed until it does.
  EXPECT_TRUE(processEventsUntil([&spy]() { return spy.count() > 0; }));
  // Exactly one signal is expected: robotData is the only interval that changed, and the unchanged
  // ones must stay silent.
  ASSERT_EQ(1, spy.count());
  EXPECT_EQ(QStringLiteral("robotData"), spy.at(0).at(0).toString());
  EXPECT_EQ(250, spy.at(0).at(1).toInt());
}
