// The scan-recording indicator: what it shows of a robot's scan and how it
// reports, and acknowledges, the robot's answers to starting and stopping a
// scan.

#include "CorvanStatusMapping.h"
#include "OvQCheckBox.h"
#include "OvQEnv.h"
#include "OvQMappingStatusData.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "MessageBoxAnswers.h"
#include "TestIconFolders.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>

#include <utility>
#include <vector>

namespace {

using Mapping = OvQMappingStatusData;

/// A main window that records the scanning messages it is asked for.
class MappingRecordingWindow : public CorvanMainWindow
{
public:
  using CorvanMainWindow::CorvanMainWindow;

  void showMappingMessage(int robotId, OvQMappingStatusData::MappingStatus status) override
  {
    mappingMessages.push_back({robotId, static_cast<int>(status)});
  }

  std::vector<std::pair<int, int>> mappingMessages;
};

class StatusMappingTest : public MainWindowFixture
{
protected:
  void TearDown() override
  {
    OvQOptionalMessageBox::resetShowMessages();
    MainWindowFixture::TearDown();
  }

  /// A robot of the fleet whose toolkit offers initialized mapping status
  /// data (owned by the toolkit).
  Mapping *addScanningRobot(const QString &name, int *robotId)
  {
    TestFleetRobot &robot = addRobot(name);
    *robotId = robot.robotId();
    auto *data = new Mapping(*robotId, nullptr);
    data->setInitialized(true);
    robot.stockMappingStatusData(data);
    return data;
  }

  /// Sets the whole state as the producer does and lets the notice arrive.
  static void report(Mapping *data, bool isMapping, const QString &scanName, int startStatus, int endStatus)
  {
    data->setStatus(isMapping, scanName, startStatus, endStatus);
    processPostedEvents();
  }

  /// The window, made for a robot of its own without mapping data, so
  /// that it makes no scan indicator of its own.
  MappingRecordingWindow &makeRecordingWindow()
  {
    auto &made = makeWindow<MappingRecordingWindow>(addRobot(QStringLiteral("host")).robotId());
    // The window's own scan indicator would report too: it stays out of it.
    for (CorvanStatusMapping *own : made.findChildren<CorvanStatusMapping *>())
    {
      QObject::disconnect(OvQEnv::getIt(), nullptr, own, nullptr);
      own->setRobotId(0);
    }
    return made;
  }

  QString statusMessage() const { return window->statusBar()->currentMessage(); }
};

} // namespace

TEST_F(StatusMappingTest, ScanAndStartAnswersAreShownReportedOnceAndAcknowledged)
{
  useStandInPanes();
  int robotId = 0;
  Mapping *data = addScanningRobot(QStringLiteral("alpha"), &robotId);
  auto &recorder = makeRecordingWindow();
  recorder.statusBar()->showMessage(QStringLiteral("left over"));
  CorvanStatusMapping mapping(0, nullptr, true);
  OvQEnv::getIt()->setCurrentRobotId(robotId, true);

  EXPECT_TRUE(mapping.isHidden());
  EXPECT_TRUE(recorder.mappingMessages.empty());
  EXPECT_EQ(statusMessage(), QString()) << "a refresh clears the message line";

  // The scan's name is the user's text: kept as typed, spaces included, and
  // never read as markup.
  report(data, true, QStringLiteral("<b>lab</b> & hall"), Mapping::MAPPING_STATUS_OK, Mapping::MAPPING_STATUS_NONE);
  EXPECT_FALSE(mapping.isHidden());
  EXPECT_EQ(mapping.scanText(), QStringLiteral(" Creating Scan: <b>lab</b> & hall "));
  EXPECT_EQ(mapping.findChildren<QLabel *>().last()->textFormat(), Qt::PlainText);
  ASSERT_EQ(recorder.mappingMessages.size(), 1u);
  EXPECT_EQ(recorder.mappingMessages[0], std::make_pair(robotId, 0));
  EXPECT_EQ(data->startStatus(), CorvanStatusMapping::REPORTED);
  processPostedEvents();
  EXPECT_EQ(recorder.mappingMessages.size(), 1u) << "the acknowledgement reports nothing";

  // Start answers while no scan runs: each is reported and acknowledged, so
  // that the status line is clear again; the same answer again is new.
  recorder.mappingMessages.clear();
  const int answers[] = {Mapping::MAPPING_STATUS_INVALID_STATE, Mapping::MAPPING_STATUS_ERROR, Mapping::MAPPING_STATUS_ERROR};
  for (int answer : answers)
  {
    SCOPED_TRACE(answer);
    report(data, false, QString(), answer, Mapping::MAPPING_STATUS_NONE);
    EXPECT_TRUE(mapping.isHidden());
    EXPECT_EQ(mapping.scanText(), QString());
    ASSERT_FALSE(recorder.mappingMessages.empty());
    EXPECT_EQ(recorder.mappingMessages.back(), std::make_pair(robotId, answer));
    EXPECT_EQ(data->startStatus(), CorvanStatusMapping::REPORTED);
    EXPECT_EQ(statusMessage(), QString()) << "the status re-read is the acknowledgement";
    processPostedEvents();
  }
  EXPECT_EQ(recorder.mappingMessages.size(), 3u);
}

TEST_F(StatusMappingTest, UnacknowledgedErrorsStandInTheStatusLine)
{
  // The window is not shown: a stop error raises no warning and stays.
  useStandInPanes();
  int robotId = 0;
  Mapping *data = addScanningRobot(QStringLiteral("alpha"), &robotId);
  auto &recorder = makeRecordingWindow();
  struct Case
  {
    bool isMapping;
    int startStatus, endStatus;
    const char *message;
  };
  const Case cases[] = {
      // A scan seen beginning with an error answer already set is not
      // reported as begun; the line names the error.
      {true, Mapping::MAPPING_STATUS_INVALID_STATE, Mapping::MAPPING_STATUS_NONE,
       "Start Scan Error: A scanning operation is already in progress."},
      {true, Mapping::MAPPING_STATUS_ERROR, Mapping::MAPPING_STATUS_NONE, "Start Scan Error: The robot could not start the scan."},
      {false, Mapping::MAPPING_STATUS_NONE, Mapping::MAPPING_STATUS_INVALID_STATE,
       "Stop Scan Error: No scanning operation is in progress."},
      {true, Mapping::MAPPING_STATUS_INVALID_STATE, Mapping::MAPPING_STATUS_INVALID_STATE,
       "Start Scan Error: A scanning operation is already in progress."},
      {false, Mapping::MAPPING_STATUS_OK, Mapping::MAPPING_STATUS_OK, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.message);
    report(data, c.isMapping, QStringLiteral("scan"), c.startStatus, c.endStatus);
    CorvanStatusMapping mapping(robotId, nullptr, false);
    EXPECT_EQ(mapping.isHidden(), !c.isMapping);
    EXPECT_TRUE(recorder.mappingMessages.empty());
    EXPECT_EQ(data->startStatus(), c.startStatus) << "nothing reported, nothing acknowledged";
    EXPECT_EQ(data->endStatus(), c.endStatus);
    EXPECT_EQ(statusMessage().toStdString(), c.message);
  }
}

TEST_F(StatusMappingTest, WithoutAMainWindowNothingIsReportedOrAcknowledged)
{
  int robotId = 0;
  Mapping *data = addScanningRobot(QStringLiteral("alpha"), &robotId);
  ASSERT_EQ(CorvanMainWindow::findIt(), nullptr);
  CorvanStatusMapping mapping(robotId, nullptr, false);
  data->setStatus(true, QStringLiteral("scan"), Mapping::MAPPING_STATUS_OK, Mapping::MAPPING_STATUS_INVALID_STATE);
  mapping.refresh();
  EXPECT_FALSE(mapping.isHidden());
  EXPECT_EQ(data->startStatus(), Mapping::MAPPING_STATUS_OK);
  EXPECT_EQ(data->endStatus(), Mapping::MAPPING_STATUS_INVALID_STATE);
}

TEST_F(StatusMappingTest, WarningBoxHasItsCaptionAndSingleButton)
{
  useStandInPanes();
  int robotId = 0;
  Mapping *data = addScanningRobot(QStringLiteral("alpha"), &robotId);
  makeRecordingWindow();
  CorvanStatusMapping mapping(0, nullptr, true);
  OvQEnv::getIt()->setCurrentRobotId(robotId, true);
  MessageBoxAnswers answers;

  report(data, false, QString(), Mapping::MAPPING_STATUS_NONE, Mapping::MAPPING_STATUS_INVALID_STATE);
  EXPECT_EQ(answers.count(), 0) << "no warning while the main window is not visible";
  EXPECT_EQ(data->endStatus(), Mapping::MAPPING_STATUS_INVALID_STATE);

  showWindow();
  report(data, false, QString(), Mapping::MAPPING_STATUS_NONE, Mapping::MAPPING_STATUS_NONE);
  report(data, false, QString(), Mapping::MAPPING_STATUS_NONE, Mapping::MAPPING_STATUS_INVALID_STATE);
  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastCaption(), QStringLiteral("Stop Scan Error"));
  EXPECT_EQ(answers.lastText(), QStringLiteral("No scanning operation is in progress on robot alpha."));
  EXPECT_EQ(answers.lastButtons(), QStringList{QStringLiteral("&OK")});
  EXPECT_EQ(data->endStatus(), CorvanStatusMapping::REPORTED);
  EXPECT_EQ(statusMessage(), QString());
}

TEST(StatusMappingIconTest, IconFolderChangeReloadsTheIcon)
{
  TestIconFolders folders;
  folders.addIcon(QStringLiteral("robot/"), QStringLiteral("robot_start_mapping.png"));
  folders.use(TestIconFolders::FIRST);
  CorvanStatusMapping mapping(0, nullptr, false);
  QLabel *icon = mapping.findChildren<QLabel *>().first();
  EXPECT_EQ(TestIconFolders::colorOf(icon->pixmap()), TestIconFolders::color(TestIconFolders::FIRST));
  folders.use(TestIconFolders::SECOND);
  EXPECT_EQ(TestIconFolders::colorOf(icon->pixmap()), TestIconFolders::color(TestIconFolders::SECOND));
}
