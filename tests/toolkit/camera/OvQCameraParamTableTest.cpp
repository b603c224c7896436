/*
 * Checks the camera parameter table, and the dialog around it, against a test robot's stocked
 * camera collection. Edits made in cells or by slider gather as changed rows and go to the
 * collection when the edit timer fires or a test calls handleTimeout() itself. The tests then read
 * the result from the collection and from its paramChanged signal, not from the table's cells. In
 * the other direction, changes in the collection show in the table once processPostedEvents() has
 * run. The dialog tests add robots of their own and switch the dialog between them by robot id.
 */
#include "OvQCameraParamDialog.h"
#include "OvQCameraParamTable.h"

#include "OvConfigArg.h"
#include "OvQCameraCollectionData.h"
#include "OvQEnv.h"
#include "OvQPushButton.h"
#include "OvQSlider.h"
#include "OvQTableIntItem.h"
#include "OvQTableSliderItem.h"

#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTimer>

#include <climits>
#include <memory>

namespace
{

/// Robot 47's cameras "front" and "rear"; "front" publishes four integer
/// parameters (rows in name order: Brightness, Exposure, Gain, Zoom), "rear"
/// one.
class OvQCameraParamTableTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 47;
  // These rows fit "front" only; "rear" has its single parameter at row 0.
  enum Row
  {
    BRIGHTNESS = 0,
    EXPOSURE = 1,
    GAIN = 2,
    ZOOM = 3
  };

  // The table tests pass the collection by pointer, while the dialogs are given just a robot id
  // and find it through the toolkit, so it must be stocked there. "front" has to end up at
  // position 0 and "rear" at position 1, which the dialog tests rely on.
  OvQCameraParamTableTest()
  {
    cameras = new OvQCameraCollectionData(ROBOT_ID, nullptr);
    stockCameras(cameras, {"front", "rear"});
    cameras->addParam("front", OvConfigArg("Brightness", 128, "How bright", 0, 255));
    cameras->addParam("front", OvConfigArg("Exposure", 500, "", 0, 1000));
    // Left without an upper bound, which makes this a plain integer cell and lets any larger
    // number through.
    cameras->addParam("front", OvConfigArg("Gain", 5, "", 0));
    cameras->addParam("front", OvConfigArg("Zoom", 10, "", 0, 999));
    cameras->addParam("rear", OvConfigArg("Focus", 3, "", 1, 9));
    robot.toolkit().stockCameraCollectionData(cameras);
  }

  // Makes the caption from the name by raising its first letter, "front" to "Front", and the
  // dialog titles are checked against that caption. Names must not be empty, because the first
  // character is written.
  static void stockCameras(OvQCameraCollectionData *collection, const QStringList &names)
  {
    for (const QString &name : names)
    {
      QString caption = name;
      caption[0] = caption[0].toUpper();
      collection->addCamera(name, QStringLiteral("PTZ"), caption, QStringLiteral("PTZ"));
    }
  }
  // Reads from the collection, so it tells what was really sent, whatever the cell shows. A
  // missing parameter is recorded as a failure without stopping, and the number returned then
  // comes from a default OvConfigArg.
  int intParam(const QString &camera, const char *name)
  {
    OvConfigArg param;
    EXPECT_TRUE(cameras->getParam(camera, QString::fromLatin1(name), &param)) << name;
    return param.getInt();
  }
  /// Types a value into an integer cell, as its editor would.
  static void typeValue(OvQCameraParamTable &table, int row, const QString &text)
  {
    OvQTableEditItem *cell = dynamic_cast<OvQTableEditItem *>(table.item(row, OvQArgTable::VALUE_COLUMN));
    // A fatal assertion in a helper ends the helper alone; the calling test is marked as failed
    // but goes on.
    ASSERT_NE(nullptr, cell);
    cell->setText(text);
    // No editor is open here, so the modified flag and the signal are both raised by hand.
    cell->setModified(true);
    table.emitValueChanged(row, OvQArgTable::VALUE_COLUMN);
  }
  static OvQTableSliderItem *sliderAt(OvQCameraParamTable &table, int row)
  {
    // Gives null for a cell of another kind, which the tests use to tell slider rows from text
    // rows.
    return dynamic_cast<OvQTableSliderItem *>(table.item(row, OvQArgTable::VALUE_COLUMN));
  }

  // Tables and dialogs are locals of the test bodies, so they are gone before this robot and its
  // toolkit.
  TestCommandedRobot robot{ROBOT_ID};
  OvQCameraCollectionData *cameras; // the toolkit's
};

} // namespace

TEST_F(OvQCameraParamTableTest, ShowsNameAndValueWithSlidersForSmallBoundedIntegers)
{
  OvQCameraParamTable table(QStringLiteral("front"), cameras);
  ASSERT_EQ(4, table.rowCount());
  EXPECT_EQ(QStringLiteral("front"), table.cameraName());
  EXPECT_EQ(cameras, table.cameraCollection());
  EXPECT_EQ(4u, table.params().size());
  for (int column : {OvQArgTable::PRIORITY_ICON_COLUMN, OvQArgTable::MIN_COLUMN, OvQArgTable::MAX_COLUMN})
    EXPECT_TRUE(table.isColumnHidden(column)) << column;
  EXPECT_FALSE(table.isColumnHidden(OvQArgTable::NAME_COLUMN));
  EXPECT_FALSE(table.isColumnHidden(OvQArgTable::VALUE_COLUMN));
  EXPECT_EQ(QHeaderView::Stretch, table.horizontalHeader()->sectionResizeMode(OvQArgTable::VALUE_COLUMN));

  struct Case
  {
    int row;
    const char *name;
    bool isSlider;
    const char *value;
  };
  // Zoom and Exposure stand on either side of the limit for sliders: an upper bound of 999 still
  // gets one, 1000 does not.
  const Case cases[] = {
    {BRIGHTNESS, "Brightness", true, "128"}, // 0 to 255
    {EXPOSURE, "Exposure", false, "500"},    // 0 to 1000
    {GAIN, "Gain", false, "5"},              // no upper bound
    {ZOOM, "Zoom", true, "10"},              // 0 to 999
  };
  for (const Case &check : cases)
  {
    SCOPED_TRACE(check.name);
    EXPECT_EQ(QString::fromLatin1(check.name), table.rowText(check.row));
    OvQTableSliderItem *slider = sliderAt(table, check.row);
    EXPECT_EQ(check.isSlider, slider != nullptr);
    // Checks the other half of the choice: a text row must hold an OvQTableIntItem, and a slider
    // cell must not pass for one.
    EXPECT_EQ(!check.isSlider,
              dynamic_cast<OvQTableIntItem *>(table.item(check.row, OvQArgTable::VALUE_COLUMN)) != nullptr);
    EXPECT_EQ(QString::fromLatin1(check.value), table.cellText(check.row, OvQArgTable::VALUE_COLUMN));
  }
  ASSERT_NE(nullptr, sliderAt(table, BRIGHTNESS)->getSlider());
  EXPECT_EQ(0, sliderAt(table, BRIGHTNESS)->getSlider()->minimum());
  EXPECT_EQ(255, sliderAt(table, BRIGHTNESS)->getSlider()->maximum());
  // Slider rows are as high as the text rows around them.
  EXPECT_GE(table.rowHeight(BRIGHTNESS), table.rowHeight(EXPOSURE));
}

TEST_F(OvQCameraParamTableTest, EditsCloseTogetherGoOutTogetherLowerRowFirst)
{
  OvQCameraParamTable table(QStringLiteral("front"), cameras);
  QSignalSpy changed(cameras, SIGNAL(paramChanged(const QString &, const QString &)));
  // The timer is made by the first edit, so a table nobody has touched has none.
  EXPECT_EQ(nullptr, table.editTimer());

  typeValue(table, GAIN, QStringLiteral("77"));
  ASSERT_NE(nullptr, table.editTimer());
  EXPECT_TRUE(table.editTimer()->isActive());
  EXPECT_TRUE(table.editTimer()->isSingleShot());
  EXPECT_EQ(OvQCameraParamTable::EDIT_DELAY_MSECS, table.editTimer()->interval());
  // The slider moved by the operator counts as an edit of its row.
  sliderAt(table, BRIGHTNESS)->getSlider()->setValue(200);
  // Gain (2) was edited before Brightness (0), but the set orders by row, and the signals below
  // come in that order. The extra parentheses keep the comma inside the braces from splitting the
  // macro's arguments.
  EXPECT_EQ((std::set<int>{BRIGHTNESS, GAIN}), table.changedRows());
  EXPECT_TRUE(table.isRowModified(GAIN));
  EXPECT_TRUE(table.isModified());
  // Nothing leaves before the delay is over.
  EXPECT_EQ(5, intParam("front", "Gain"));

  // Waits for the timer to fire by itself instead of calling handleTimeout(), which shows that the
  // timer really starts the send.
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() == 2; }));
  EXPECT_EQ(QStringLiteral("Brightness"), changed.at(0).at(1).toString());
  EXPECT_EQ(QStringLiteral("Gain"), changed.at(1).at(1).toString());
  EXPECT_EQ(QStringLiteral("front"), changed.at(0).at(0).toString());
  EXPECT_EQ(200, intParam("front", "Brightness"));
  EXPECT_EQ(77, intParam("front", "Gain"));
  EXPECT_TRUE(table.changedRows().empty());
  EXPECT_EQ(500, intParam("front", "Exposure"));

  // The same row edited twice goes out once, with its last value.
  typeValue(table, EXPOSURE, QStringLiteral("600"));
  typeValue(table, EXPOSURE, QStringLiteral("700"));
  table.handleTimeout();
  processPostedEvents();
  // Two signals from the first send and one for Exposure; sending 600 as well as 700 would make it
  // four.
  EXPECT_EQ(3, changed.count());
  EXPECT_EQ(700, intParam("front", "Exposure"));
}

TEST_F(OvQCameraParamTableTest, AValueOutsideItsBoundsIsRefusedAndOnlyTheOthersAreSent)
{
  MessageBoxAnswers answers;
  OvQCameraParamTable table(QStringLiteral("front"), cameras);
  QSignalSpy changed(cameras, SIGNAL(paramChanged(const QString &, const QString &)));
  // 5000 is above Exposure's maximum of 1000. Its row comes before Gain's, so the send has to
  // carry on past a refused row.
  typeValue(table, EXPOSURE, QStringLiteral("5000"));
  typeValue(table, GAIN, QStringLiteral("9"));
  table.handleTimeout();
  processPostedEvents();

  EXPECT_EQ(1, answers.count());
  EXPECT_TRUE(answers.lastText().contains(QStringLiteral("Exposure"))) << answers.lastText().toStdString();
  EXPECT_EQ(500, intParam("front", "Exposure"));
  EXPECT_EQ(9, intParam("front", "Gain"));
  ASSERT_EQ(1, changed.count());
  EXPECT_EQ(QStringLiteral("Gain"), changed.at(0).at(1).toString());
  // The refused row is dropped as well; if it stayed, the next timeout would bring up the same box
  // again.
  EXPECT_TRUE(table.changedRows().empty());
}

TEST_F(OvQCameraParamTableTest, TheEditTimerFiringWhileARefusalIsShownSendsEachRowOnce)
{
  MessageBoxAnswers answers;
  OvQCameraParamTable table(QStringLiteral("front"), cameras);
  QSignalSpy changed(cameras, SIGNAL(paramChanged(const QString &, const QString &)));
  typeValue(table, EXPOSURE, QStringLiteral("5000"));
  typeValue(table, GAIN, QStringLiteral("9"));
  // The refusal's box runs events; the edit timer going off there runs the
  // send again before the first one has finished its rows.
  int boxes = 0;
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
    ++boxes;
    // If the rows being sent were still listed as changed, this nested call would refuse Exposure
    // again, and its box would run this hook once more. Clicking the button only afterwards keeps
    // the first box open during the nested send.
    table.handleTimeout();
    box->button(0)->click();
  });
  table.handleTimeout();
  processPostedEvents();

  EXPECT_EQ(1, boxes);
  EXPECT_EQ(500, intParam("front", "Exposure"));
  EXPECT_EQ(9, intParam("front", "Gain"));
  // Exposure is refused before Gain has had its turn, so both sends could reach Gain; one signal
  // shows that just one of them did.
  EXPECT_EQ(1, changed.count());
  EXPECT_TRUE(table.changedRows().empty());
}

TEST_F(OvQCameraParamTableTest, ValuesTheRobotReportsAreWrittenIntoTheirRows)
{
  OvQCameraParamTable table(QStringLiteral("front"), cameras);
  cameras->updateParam("front", OvConfigArg("Exposure", 42, "", 0, 1000));
  cameras->updateParam("front", OvConfigArg("Brightness", 17, "", 0, 255));
  processPostedEvents();
  EXPECT_EQ(QStringLiteral("42"), table.cellText(EXPOSURE, OvQArgTable::VALUE_COLUMN));
  EXPECT_EQ(QStringLiteral("17"), table.cellText(BRIGHTNESS, OvQArgTable::VALUE_COLUMN));
  // The handle must follow along with the text.
  EXPECT_EQ(17, sliderAt(table, BRIGHTNESS)->getSlider()->value());

  // Another camera of the robot changes nothing here.
  cameras->addParam("rear", OvConfigArg("Exposure", 1, "", 0, 1000));
  // The parameter has the same name on both cameras, so only the camera name can keep 999 out of
  // this row.
  cameras->updateParam("rear", OvConfigArg("Exposure", 999, "", 0, 1000));
  processPostedEvents();
  EXPECT_EQ(QStringLiteral("42"), table.cellText(EXPOSURE, OvQArgTable::VALUE_COLUMN));

  QtMessageCapture messages;
  table.handleParamUpdated(QStringLiteral("front"), QStringLiteral("Unknown"));
  // The text is that of the failed check itself, so rewording the condition in the table breaks
  // this line.
  EXPECT_TRUE(messages.contains(QStringLiteral("(arg != NULL) && (myCameraCollection != NULL)")));
  // Listed here but gone from the collection.
  cameras->removeParam("front", "Gain");
  table.handleParamUpdated(QStringLiteral("front"), QStringLiteral("Gain"));
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQCameraParamTable::handleParamUpdated() error camera = front, param = Gain")));
  // When the lookup fails, the cell keeps the value it had.
  EXPECT_EQ(QStringLiteral("5"), table.cellText(GAIN, OvQArgTable::VALUE_COLUMN));
}

TEST_F(OvQCameraParamTableTest, PendingParametersAreCountedUntilTheRobotReportsThemSaved)
{
  OvQCameraParamTable table(QStringLiteral("front"), cameras);
  QSignalSpy pending(&table, SIGNAL(paramPendingChanged(bool)));
  table.addPendingParam(QStringLiteral("Gain"));
  table.addPendingParam(QStringLiteral("Gain"));
  table.addPendingParam(QStringLiteral("Zoom"));
  // Three additions give one signal, because it is sent only on the change from nothing pending to
  // something pending.
  ASSERT_EQ(1, pending.count());
  EXPECT_TRUE(pending.at(0).at(0).toBool());
  EXPECT_EQ(2, table.pendingParams().value(QStringLiteral("Gain")));

  // The first two reports must change nothing: one is for another camera, the other for a
  // parameter that is not pending. The third lowers Gain from 2 to 1, and the last takes Zoom out
  // altogether.
  const struct
  {
    const char *camera;
    const char *param;
  } reports[] = {{"rear", "Gain"}, {"front", "Exposure"}, {"front", "Gain"}, {"front", "Zoom"}};
  for (const auto &report : reports)
    cameras->notifyParamSaved(QString::fromLatin1(report.camera), QString::fromLatin1(report.param));
  processPostedEvents();
  EXPECT_EQ(1, pending.count());
  EXPECT_EQ(1, table.pendingParams().value(QStringLiteral("Gain")));
  EXPECT_FALSE(table.pendingParams().contains(QStringLiteral("Zoom")));

  cameras->notifyParamSaved(QStringLiteral("front"), QStringLiteral("Gain"));
  processPostedEvents();
  // Gain's second report empties the list, and only then does the signal say false.
  ASSERT_EQ(2, pending.count());
  EXPECT_FALSE(pending.at(1).at(0).toBool());
  EXPECT_TRUE(table.pendingParams().isEmpty());
}

// A value typed within the send delay goes to the camera it was typed for
// before the table shows another one.
TEST_F(OvQCameraParamTableTest, AnotherCameraRefillsTheTableOnceWhatWasTypedIsSent)
{
  OvQCameraParamTable table(QStringLiteral("front"), cameras);
  QSignalSpy changed(cameras, SIGNAL(paramChanged(const QString &, const QString &)));
  typeValue(table, GAIN, QStringLiteral("66"));
  table.addPendingParam(QStringLiteral("Gain"));

  // Changed rows are kept by number, so they must be sent before the refill: Gain's row 2 has no
  // counterpart in the one-row table of "rear".
  table.setCamera(QStringLiteral("rear"), cameras);
  ASSERT_EQ(1, table.rowCount());
  EXPECT_EQ(QStringLiteral("Focus"), table.rowText(0));
  EXPECT_NE(nullptr, sliderAt(table, 0));
  EXPECT_TRUE(table.changedRows().empty());
  EXPECT_TRUE(table.pendingParams().isEmpty());
  EXPECT_FALSE(table.editTimer()->isActive());
  processPostedEvents();
  ASSERT_EQ(1, changed.count());
  EXPECT_EQ(QStringLiteral("front"), changed.at(0).at(0).toString());
  EXPECT_EQ(QStringLiteral("Gain"), changed.at(0).at(1).toString());
  EXPECT_EQ(66, intParam("front", "Gain"));

  // Another robot's collection: the old one no longer reaches the table.
  OvQCameraCollectionData other(48, nullptr);
  stockCameras(&other, {"rear"});
  other.addParam("rear", OvConfigArg("Focus", 8, "", 1, 9));
  // The camera name stays "rear" and only the collection differs, so comparing names alone would
  // leave the old 3 in the cell.
  table.setCamera(QStringLiteral("rear"), &other);
  EXPECT_EQ(QStringLiteral("8"), table.cellText(0, OvQArgTable::VALUE_COLUMN));
  cameras->updateParam("rear", OvConfigArg("Focus", 2, "", 1, 9));
  processPostedEvents();
  EXPECT_EQ(QStringLiteral("8"), table.cellText(0, OvQArgTable::VALUE_COLUMN));

  // Without a collection the table is empty and sends nothing.
  table.setCamera(QString(), nullptr);
  EXPECT_EQ(0, table.rowCount());
  QtMessageCapture messages;
  table.handleTimeout();
  EXPECT_TRUE(messages.contains(QStringLiteral("myCameraCollection != NULL")));
  table.setCamera(QStringLiteral("rear"), &other);
}

TEST_F(OvQCameraParamTableTest, TheDialogShowsTheCameraAndFollowsItsPositionToOtherRobots)
{
  const QString app = OvQEnv::getIt()->getAppName();
  OvQCameraParamDialog dialog(ROBOT_ID, QStringLiteral("front"), nullptr, "params", false, Qt::WindowFlags(), false);
  EXPECT_EQ(QStringLiteral("%1 - Front Settings").arg(app), dialog.windowTitle());
  // The dialog keeps the camera's position, and that is what picks the camera after a change of
  // robot.
  EXPECT_EQ(0, dialog.cameraIndex());
  EXPECT_EQ(QStringLiteral("front"), dialog.cameraName());
  EXPECT_EQ(ROBOT_ID, dialog.robotId());
  ASSERT_NE(nullptr, dialog.table());
  EXPECT_EQ(4, dialog.table()->rowCount());
  EXPECT_EQ(QStringLiteral("&Close"), dialog.closeButton()->text());
  EXPECT_EQ(OvQCameraParamDialog::INITIAL_WIDTH, dialog.width());
  EXPECT_GT(dialog.height(), 4 * dialog.table()->rowHeight(0) + 51);

  dialog.show();
  dialog.closeButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog.result());

  OvQCameraParamDialog rearDialog(ROBOT_ID, QStringLiteral("rear"));
  EXPECT_EQ(1, rearDialog.cameraIndex());
  EXPECT_EQ(QStringLiteral("%1 - Rear Settings").arg(app), rearDialog.windowTitle());

  // A robot with one camera has none at position 1.
  TestCommandedRobot small(48);
  OvQCameraCollectionData *smallCameras = new OvQCameraCollectionData(48, nullptr);
  stockCameras(smallCameras, {"mast"});
  small.toolkit().stockCameraCollectionData(smallCameras);
  rearDialog.setRobotId(48);
  EXPECT_EQ(48, rearDialog.robotId());
  EXPECT_TRUE(rearDialog.cameraName().isEmpty());
  // With no camera the caption is empty, which leaves two spaces in the title.
  EXPECT_EQ(QStringLiteral("%1 -  Settings").arg(app), rearDialog.windowTitle());
  EXPECT_EQ(0, rearDialog.table()->rowCount());

  // Position 0 is there: the dialog shows that robot's first camera.
  dialog.setRobotId(48);
  EXPECT_EQ(QStringLiteral("mast"), dialog.cameraName());
  EXPECT_EQ(QStringLiteral("%1 - Mast Settings").arg(app), dialog.windowTitle());
  EXPECT_EQ(smallCameras, dialog.table()->cameraCollection());

  // No robot, or one without a toolkit: the application name alone.
  for (int robotId : {0, 4711})
  {
    dialog.setRobotId(robotId);
    EXPECT_EQ(app, dialog.windowTitle()) << robotId;
    EXPECT_EQ(nullptr, dialog.table()->cameraCollection());
    EXPECT_EQ(0, dialog.table()->rowCount());
  }
  // Back to the first robot: the same position again.
  dialog.setRobotId(ROBOT_ID);
  // Position 0 has outlasted the robots that had no camera to show.
  EXPECT_EQ(QStringLiteral("front"), dialog.cameraName());
  EXPECT_EQ(4, dialog.table()->rowCount());
}

TEST_F(OvQCameraParamTableTest, AFollowingDialogMovesWithTheCurrentRobot)
{
  // The current robot is shared by the whole process, so it is put back at the end for the tests
  // that follow.
  const int previousRobotId = OvQEnv::getIt()->getCurrentRobotId();
  TestCommandedRobot other(49);
  OvQCameraCollectionData *otherCameras = new OvQCameraCollectionData(49, nullptr);
  stockCameras(otherCameras, {"left", "right"});
  other.toolkit().stockCameraCollectionData(otherCameras);
  {
    // Apart from the parent and flags, which are spelled out to reach it, the last argument is
    // what makes this dialog follow the current robot.
    OvQCameraParamDialog follower(ROBOT_ID, QStringLiteral("rear"), nullptr, nullptr, false, Qt::WindowFlags(),
                                  true);
    OvQCameraParamDialog fixed(ROBOT_ID, QStringLiteral("rear"));
    OvQEnv::getIt()->setCurrentRobotId(49);
    processPostedEvents();
    EXPECT_EQ(49, follower.robotId());
    // "rear" is at position 1 on the first robot, and position 1 on robot 49 is "right".
    EXPECT_EQ(QStringLiteral("right"), follower.cameraName());
    EXPECT_EQ(ROBOT_ID, fixed.robotId());
  }
  // Both dialogs went with the block above, so neither reacts to this change back.
  OvQEnv::getIt()->setCurrentRobotId(previousRobotId);
  processPostedEvents();
}
