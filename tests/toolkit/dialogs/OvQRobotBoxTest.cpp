/*
 * Drives an OvQRobotBox over robot data and status data owned by the test, then reads back its
 * field texts, its enabled state, its menu and the clipboard. The fixture registers a robot under
 * the id that both data subjects carry; the tests fill the data, mark it initialized and build a
 * box over it, in whichever order they want to examine. Changes to the data reach the box through
 * the Qt event loop, so the tests run posted events or wait for an expected text before checking.
 * At the end the box goes first, then the robot's registration, then the data.
 */
#include "OvQEnv.h"
#include "OvQLineEdit.h"
#include "OvQPopupMenu.h"
#include "OvQRobotBox.h"
#include "OvQRobotData.h"
#include "OvQRobotProducer.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotStatusProducer.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace {

// Shared by the registered robot, both data subjects and the removal in TearDown(), so that all of
// them speak of the same robot.
constexpr int ROBOT_BOX_ROBOT_ID = 91;

/// A robot in the environment's registry whose status data is the test's.
class StatusRobot : public TestRobotToolkit
{
public:
  explicit StatusRobot(int robotId) : TestRobotToolkit(robotId, QStringLiteral("R2")) {}
  OvQRobotStatusData *getRobotStatusData() override { return statusData; }
  OvQRobotStatusData *statusData = nullptr; // the test's
};

/// A robot with its robot data and status data, and a box made by the
/// test over that data.
class RobotBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The pointer is filled in before the robot is registered, so whoever finds the robot in the
    // registry also finds its status data.
    robot.statusData = status;
    // The registry gets the address of a fixture member, so TearDown() has to take the robot out
    // again before that member dies.
    OvQEnv::getIt()->addToolkit(&robot);
  }

  void TearDown() override
  {
    // The box goes while its data still exists. In the other order the data's end would first put
    // the box through its handling of destroyed data.
    box.reset();
    OvQEnv::getIt()->removeToolkit(ROBOT_BOX_ROBOT_ID);
    // The casts give both pointers one type, which the braced list needs. A test that has
    // destroyed its data itself leaves a null here, hence the check in the loop.
    for (OvQDataSubject *subject : {static_cast<OvQDataSubject *>(data), static_cast<OvQDataSubject *>(status)})
    {
      if (subject != nullptr)
        subject->destroy();
    }
    processPostedEvents();
    // Ordinary event processing does not carry out a deleteLater() made outside a running event
    // loop, so deferred deletes are flushed by type. Otherwise an object waiting for deletion
    // could outlive the producers it was built with.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A null robotData means the fixture's own data. A second call builds the new box before the
  // assignment deletes the old one, so for a moment two boxes sit on the same data.
  void makeBox(int rowMask, int options, OvQRobotData *robotData = nullptr)
  {
    box = std::make_unique<OvQRobotBox>(robotData != nullptr ? robotData : data, nullptr, "robotBox",
                                        Qt::WindowFlags(), rowMask, options, QString(), 5);
    // The subjects recount their observers on the event loop.
    processPostedEvents();
  }

  // Gives the texts in menu order, the same order by which the copy test picks its actions: index
  // 0 is Copy, index 1 is Copy All.
  static QStringList menuTexts(OvQPopupMenu *menu)
  {
    QStringList texts;
    for (QAction *action : menu->actions())
      texts << action->text();
    return texts;
  }

  // Declared ahead of the data, since members are initialized in order of declaration and the two
  // subjects below take the addresses of these producers.
  CountingProducer<OvQRobotProducer> producer;
  CountingProducer<OvQRobotStatusProducer> statusProducer;
  OvQRobotData *data = new OvQRobotData(ROBOT_BOX_ROBOT_ID, &producer);               // released with destroy()
  OvQRobotStatusData *status = new OvQRobotStatusData(ROBOT_BOX_ROBOT_ID, &statusProducer); // released with destroy()
  StatusRobot robot{ROBOT_BOX_ROBOT_ID};
  std::unique_ptr<OvQRobotBox> box;
};

} // namespace

TEST_F(RobotBoxTest, TheRowMaskChoosesTheFieldsAndWhetherTheMenuCopiesAll)
{
  struct Case
  {
    int rows;
    QStringList fields;
    bool hasCopyAll;
  };
  // Copy All goes with more than one field, not with more than one row: ROW_POSITION is a single
  // row of four fields and has it, ROW_VOLTAGE has one field and does not. The mask 15 brings the
  // fields of all four rows.
  const Case cases[] = {
    {OvQRobotBox::ROW_STATUS, {"status"}, false},
    {OvQRobotBox::ROW_MODE, {"mode"}, false},
    {OvQRobotBox::ROW_POSITION, {"x", "y", "heading", "velocity"}, true},
    {OvQRobotBox::ROW_VOLTAGE, {"voltage"}, false},
    {OvQRobotBox::ROW_STATUS | OvQRobotBox::ROW_MODE, {"status", "mode"}, true},
    {15, {"status", "mode", "x", "y", "heading", "velocity", "voltage"}, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.rows);
    makeBox(c.rows, 0);
    QStringList fields;
    // Kept in the order of the expected lists, because the comparison below is between ordered
    // lists.
    const std::pair<const char *, OvQLineEdit *> edits[] = {
      {"status", box->statusEdit()}, {"mode", box->modeEdit()},         {"x", box->xEdit()},
      {"y", box->yEdit()},           {"heading", box->headingEdit()},   {"velocity", box->velocityEdit()},
      {"voltage", box->voltageEdit()}};
    for (const auto &edit : edits)
    {
      // The accessor of a row left out of the mask gives null, and that is how a missing field is
      // told from an empty one.
      if (edit.second == nullptr)
        continue;
      fields << edit.first;
      EXPECT_TRUE(edit.second->isReadOnly());
      EXPECT_EQ(edit.second->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(menuTexts(box->popupMenu()),
              c.hasCopyAll ? QStringList({"Copy", "Copy All"}) : QStringList({"Copy"}));
  }
}

TEST_F(RobotBoxTest, StaysDisabledAndEmptyUntilTheDataIsInitializedThenShowsEveryValue)
{
  makeBox(15, OvQRobotBox::OPTION_DEGREES);
  EXPECT_FALSE(box->isEnabled());
  // Read against the checks below, the arguments are status, mode, x, y, heading and voltage, with
  // the velocity in eighth place: 12.5 comes back as the voltage and 120 as "120 mm/sec". Values
  // alone do not open the box; that takes setInitialized().
  data->setUpdateData("Driving", "Goto", 1200, -340, 45.0, 12.5, 0.0, 120, 0, 0, 0);
  processPostedEvents();
  EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(box->statusEdit()->text().isEmpty());

  data->setInitialized(true);
  // An assertion rather than an expectation, since the texts below mean nothing while the box is
  // still disabled.
  ASSERT_TRUE(processEventsUntil([&] { return box->isEnabled(); }));
  EXPECT_EQ(box->statusEdit()->text(), QStringLiteral("Driving"));
  EXPECT_EQ(box->modeEdit()->text(), QStringLiteral("Goto"));
  EXPECT_EQ(box->xEdit()->text(), QStringLiteral("1200"));
  EXPECT_EQ(box->yEdit()->text(), QStringLiteral("-340"));
  EXPECT_EQ(box->headingEdit()->text(), QStringLiteral("45 deg"));
  EXPECT_EQ(box->velocityEdit()->text(), QStringLiteral("120 mm/sec"));
  EXPECT_EQ(box->voltageEdit()->text(), QStringLiteral("12.5"));

  // Later changes follow.
  data->setUpdateData("Stopped", "Idle", 5, 6, -90.0, 12.25, 0.0, -250, 0, 0, 0);
  // The status text is the sign that the update has arrived. The other fields are read with no
  // further wait, so they have to change in the same refresh.
  ASSERT_TRUE(processEventsUntil([&] { return box->statusEdit()->text() == QStringLiteral("Stopped"); }));
  EXPECT_EQ(box->modeEdit()->text(), QStringLiteral("Idle"));
  EXPECT_EQ(box->headingEdit()->text(), QStringLiteral("-90 deg"));
  EXPECT_EQ(box->velocityEdit()->text(), QStringLiteral("-250 mm/sec"));
  EXPECT_EQ(box->voltageEdit()->text(), QStringLiteral("12.25"));
}

TEST_F(RobotBoxTest, HeadingReadsInDegreesOrRadiansAndTheBatteryAsTheRobotReportsIt)
{
  struct Case
  {
    int options;
    double heading;
    const char *text;
  };
  // The data holds degrees, and without OPTION_DEGREES the box converts them: 90 * pi / 180 gives
  // 1.5708. Numbers are cut to six significant digits, so 12.3456789 reads 12.3457.
  const Case cases[] = {
    {OvQRobotBox::OPTION_DEGREES, 90.0, "90 deg"},
    {OvQRobotBox::OPTION_DEGREES, 12.3456789, "12.3457 deg"},
    {0, 90.0, "1.5708 rad"},
    {0, 0.0, "0 rad"},
    {0, 180.0, "3.14159 rad"},
  };
  data->setInitialized(true);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    makeBox(OvQRobotBox::ROW_POSITION, c.options);
    data->setPose(0, 0, c.heading);
    // The new box is made while the data still holds the heading of the case before, so the test
    // waits for the new text and prints the last one seen if it never comes.
    ASSERT_TRUE(processEventsUntil([&] { return box->headingEdit()->text() == QLatin1String(c.text); }))
        << box->headingEdit()->text().toStdString();
  }

  makeBox(OvQRobotBox::ROW_VOLTAGE, 0);
  data->setVoltage(13.2);
  data->setStateOfCharge(87.5);
  ASSERT_TRUE(processEventsUntil([&] { return box->voltageEdit()->text() == QStringLiteral("13.2"); }));
  // Both readings are already set. This switch alone moves the row from the voltage, 13.2, to the
  // state of charge, 87.5.
  data->setUsesStateOfCharge(true);
  EXPECT_TRUE(processEventsUntil([&] { return box->voltageEdit()->text() == QStringLiteral("87.5"); }))
      << box->voltageEdit()->text().toStdString();
}

TEST_F(RobotBoxTest, TheStatusRowCountsDownAWaitInWholeMinutesThenSeconds)
{
  // Set before the box is made, so that the box finds a kind of wait on offer. A box made with
  // neither kind available ignores waits, as a later test shows.
  status->setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  status->setInitialized(true);
  data->setStatus("Waiting");
  data->setInitialized(true);
  makeBox(OvQRobotBox::ROW_STATUS, OvQRobotBox::OPTION_WAIT_STATUS);
  ASSERT_TRUE(processEventsUntil([&] { return box->statusEdit()->text() == QStringLiteral("Waiting"); }));

  // A wait reported by the server reaches the box through the status data.
  status->setWaitState(OvQRobotStatusData::STATUS_WAIT, 600);
  EXPECT_TRUE(processEventsUntil(
      [&] { return box->statusEdit()->text() == QStringLiteral("Waiting  (10 minutes)"); }))
      << box->statusEdit()->text().toStdString();

  struct Case
  {
    int seconds;
    const char *text;
  };
  // Minutes are rounded down and used from 60 seconds up: 150 and 120 both give 2 minutes, 119
  // gives 1, and 59 falls back to seconds. A count of 1 takes the singular, and 0 drops the suffix
  // altogether.
  const Case cases[] = {
    {150, "Waiting  (2 minutes)"}, {120, "Waiting  (2 minutes)"}, {119, "Waiting  (1 minute)"},
    {61, "Waiting  (1 minute)"},   {60, "Waiting  (1 minute)"},   {59, "Waiting  (59 seconds)"},
    {2, "Waiting  (2 seconds)"},   {1, "Waiting  (1 second)"},    {0, "Waiting"},
  };
  for (const Case &c : cases)
  {
    // The handler is called directly, so the text is checked at once without running events.
    box->handleWaitRemainingChanged(c.seconds);
    EXPECT_EQ(box->statusEdit()->text(), QLatin1String(c.text)) << c.seconds;
  }

  // The last case left the count at 0 and the text plain, so a new wait is started first; without
  // it the completion below would have nothing to clear.
  box->handleWaitRemainingChanged(300);
  box->handleWaitComplete(OvQRobotStatusData::STATUS_WAIT, 0);
  EXPECT_EQ(box->statusEdit()->text(), QStringLiteral("Waiting"));
}

TEST_F(RobotBoxTest, AStatusHoldingPlaceMarkersIsShownAsTheServerSentIt)
{
  status->setStatusAvailable(OvQRobotStatusData::STATUS_WAIT, true);
  status->setInitialized(true);
  data->setStatus("Idle");
  data->setInitialized(true);
  makeBox(OvQRobotBox::ROW_STATUS, OvQRobotBox::OPTION_WAIT_STATUS);
  ASSERT_TRUE(processEventsUntil([&] { return box->statusEdit()->text() == QStringLiteral("Idle"); }));

  // The server's words never take the place of the count, nor the count theirs.
  struct Case
  {
    const char *status;
    int seconds;
    const char *text;
  };
  // Joining the parts with chained QString::arg() calls would take a "%1" or "%2" in the status
  // for a marker and put the count or its unit there. Each text must therefore come through
  // untouched with the suffix after it; 90 seconds still round down to 1 minute.
  const Case cases[] = {
    {"Docking at %1", 600, "Docking at %1  (10 minutes)"},
    {"Docking at %2", 600, "Docking at %2  (10 minutes)"},
    {"Docking at %2", 90, "Docking at %2  (1 minute)"},
    {"%1%2 %3", 30, "%1%2 %3  (30 seconds)"},
    {"Charging to 100%", 1, "Charging to 100%  (1 second)"},
    {"Going to %2", 0, "Going to %2"},
  };
  for (const Case &c : cases)
  {
    // Clears the suffix of the case before. With "(10 minutes)" still attached, the wait for the
    // bare status text below would never end in success.
    box->handleWaitRemainingChanged(0);
    data->setStatus(c.status);
    ASSERT_TRUE(processEventsUntil([&] { return box->statusEdit()->text() == QString::fromUtf8(c.status); }))
        << c.status;
    box->handleWaitRemainingChanged(c.seconds);
    EXPECT_EQ(box->statusEdit()->text(), QString::fromUtf8(c.text)) << c.status << " " << c.seconds;
  }
}

TEST_F(RobotBoxTest, WithoutAWaitKindOrTheOptionTheStatusRowShowsThePlainStatus)
{
  status->setInitialized(true);
  data->setStatus("Waiting");
  data->setInitialized(true);
  makeBox(OvQRobotBox::ROW_STATUS, OvQRobotBox::OPTION_WAIT_STATUS);
  // The server reports neither kind of wait: the box does not follow them.
  status->setWaitState(OvQRobotStatusData::STATUS_WAIT, 600);
  // Nothing is meant to change, so there is no condition to wait for: pending events are run and
  // the text has to be the same as before.
  processPostedEvents();
  EXPECT_EQ(box->statusEdit()->text(), QStringLiteral("Waiting"));

  // Now a kind of wait is available and the option is what is missing, so the two conditions are
  // tested one at a time.
  status->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
  makeBox(OvQRobotBox::ROW_STATUS, 0);
  processPostedEvents();
  EXPECT_EQ(box->statusEdit()->text(), QStringLiteral("Waiting"));
}

TEST_F(RobotBoxTest, DestroyedDataClearsAndDisablesTheBoxAndNewDataFillsItAgain)
{
  data->setUpdateData("Driving", "Goto", 1, 2, 3.0, 12.0, 0.0, 4, 0, 0, 0);
  data->setInitialized(true);
  makeBox(15, OvQRobotBox::OPTION_DEGREES);
  // No wait is needed, because the data was initialized before makeBox() and makeBox() runs the
  // posted events.
  ASSERT_TRUE(box->isEnabled());
  ASSERT_EQ(box->xEdit()->text(), QStringLiteral("1"));

  QtMessageCapture capture;
  data->destroy();
  // Nulled so that TearDown() does not destroy the same subject a second time.
  data = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return !box->isEnabled(); }));
  EXPECT_TRUE(capture.contains(QStringLiteral("OvQRobotBox::handleDataDestroyed() about to clear box")));
  EXPECT_EQ(box->getRobotData(), nullptr);
  for (OvQLineEdit *edit : {box->statusEdit(), box->modeEdit(), box->xEdit(), box->voltageEdit()})
    EXPECT_TRUE(edit->text().isEmpty());

  // Stored in the fixture's member, so TearDown() releases the replacement as it would the first
  // one.
  data = new OvQRobotData(ROBOT_BOX_ROBOT_ID, &producer);
  data->setUpdateData("Parked", "Dock", 7, 8, 9.0, 11.0, 0.0, 0, 0, 0, 0);
  // The new data has values but is not initialized, so the box has to stay disabled until
  // setInitialized() below.
  box->setRobotData(data);
  processPostedEvents();
  EXPECT_FALSE(box->isEnabled());
  data->setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return box->isEnabled(); }));
  EXPECT_EQ(box->statusEdit()->text(), QStringLiteral("Parked"));
  EXPECT_EQ(box->xEdit()->text(), QStringLiteral("7"));

  // Taking the data away works at once, with no events run, and leaves the data itself alive for
  // TearDown().
  box->setRobotData(nullptr);
  EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(box->statusEdit()->text().isEmpty());
}

TEST_F(RobotBoxTest, CopyTakesTheFieldUnderTheMenuAndCopyAllEveryRowWithItsLabel)
{
  data->setUpdateData("Driving", "Goto", 1200, -340, 45.0, 12.5, 0.0, 120, 0, 0, 0);
  data->setInitialized(true);
  makeBox(OvQRobotBox::ROW_POSITION, OvQRobotBox::OPTION_DEGREES);
  QClipboard *clipboard = QApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);

  // The associated object tells Copy which field to read; here it is set by hand in place of
  // opening the menu over the Y field.
  box->popupMenu()->setAssociatedObject(box->yEdit());
  box->popupMenu()->actions().at(0)->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("-340"));

  // The associated object is still the Y field, yet Copy All takes every row, each as label, tab,
  // value and line end.
  box->popupMenu()->actions().at(1)->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("X:\t1200\nY:\t-340\nHeading:\t45 deg\nVelocity:\t120 mm/sec\n"));

  // The menu opened over no field: the assertion, and nothing copied.
  clipboard->setText(QStringLiteral("kept"));
  box->popupMenu()->setAssociatedObject(nullptr);
  QtMessageCapture capture;
  box->popupMenu()->actions().at(0)->trigger();
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"lineEdit != NULL\"")));
  // The text put on the clipboard beforehand would be gone if Copy had written even an empty
  // string.
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
}

TEST_F(RobotBoxTest, CopyAllNamesTheStatusRowWithTheCallersLabel)
{
  data->setUpdateData("Driving", "Goto", 0, 0, 0.0, 12.5, 0.0, 0, 0, 0, 0);
  data->setInitialized(true);
  // Built without makeBox(), which passes an empty label. No events run afterwards either, so Copy
  // All works on what the box holds straight after construction.
  box = std::make_unique<OvQRobotBox>(data, nullptr, "robotBox", Qt::WindowFlags(),
                                      OvQRobotBox::ROW_STATUS | OvQRobotBox::ROW_VOLTAGE, 0,
                                      QStringLiteral("State:"), 5);
  box->handleCopyAll();
  // The caller's label replaces the name of the status row alone; the voltage row keeps its own.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("State:\tDriving\nVoltage:\t12.5\n"));
}
