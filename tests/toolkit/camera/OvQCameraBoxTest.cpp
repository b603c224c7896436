/*
 * Checks how a box of three read-only fields follows the pan, tilt and zoom of a camera data
 * object. The fixture owns the data and each test builds its own box, so a test can change, detach
 * or destroy the data while the box lives. Later changes reach the box through the event loop and
 * are waited for, while construction, detaching, reattaching and destruction are checked at once.
 * A last test reads the grid positions for both orientations and needs no data.
 */
#include "OvQCameraBox.h"

#include "OvQCameraData.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QGridLayout>

#include <memory>

namespace {

class OvQCameraBoxTest : public ::testing::Test
{
protected:
  // Finds the child by its object name, not by a member of the box. The result is null for an
  // unknown name, and the callers use it unchecked.
  OvQLineEdit *field(OvQCameraBox &box, const char *name)
  {
    return box.findChild<OvQLineEdit *>(QString::fromLatin1(name));
  }

  QStringList fields(OvQCameraBox &box)
  {
    return {field(box, "panEdit")->text(), field(box, "tiltEdit")->text(), field(box, "zoomEdit")->text()};
  }

  /// Changes the values and lets the change notice arrive.
  void move(double pan, double tilt, double zoom)
  {
    myCamera->setPanTiltZoom(pan, tilt, zoom);
    processPostedEvents();
  }

  // A pointer rather than a plain member, so that a test can destroy the data with reset() while a
  // box still refers to it.
  std::unique_ptr<OvQCameraData> myCamera =
    std::make_unique<OvQCameraData>(2, QStringLiteral("ptz"));
};

TEST_F(OvQCameraBoxTest, EmptyAndDisabledUntilTheDataIsInitialized)
{
  OvQCameraBox box(myCamera.get(), nullptr, "box", Qt::WindowFlags(), 1);
  box.show();
  EXPECT_EQ(box.cameraData(), myCamera.get());
  EXPECT_FALSE(box.isEnabled());
  EXPECT_EQ(fields(box), QStringList({"", "", ""}));

  for (const char *name : {"panEdit", "tiltEdit", "zoomEdit"})
  {
    EXPECT_TRUE(field(box, name)->isReadOnly());
    EXPECT_EQ(field(box, name)->focusPolicy(), Qt::NoFocus);
  }

  // Values come first and initialization second, so the box must show numbers that were set before
  // it was enabled.
  myCamera->setPanTiltZoom(12.3456, -7.89, 0);
  myCamera->setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return box.isEnabled(); }));
  EXPECT_EQ(fields(box), QStringList({"12.3", "-7.9", "0.0"}));

  box.clear();
  EXPECT_EQ(fields(box), QStringList({"", "", ""}));
}

TEST_F(OvQCameraBoxTest, ShowsEveryChangeWithOneDecimal)
{
  // Notices are drained before the box exists, so what it shows next comes from its own
  // construction.
  myCamera->setInitialized(true);
  processPostedEvents();
  OvQCameraBox box(myCamera.get());
  box.show();
  // Already initialized: filled and enabled at once.
  EXPECT_TRUE(box.isEnabled());

  struct Case
  {
    double pan;
    double tilt;
    double zoom;
    QStringList texts;
  };
  // Rounding works on the stored binary value: 45.55 and 0.95 lie just below the tie and give
  // "45.5" and "0.9". 1.25e3 must appear without an exponent.
  const Case cases[] = {
    {12.3456, 0.04, 100, {"12.3", "0.0", "100.0"}},
    {-170.96, 45.55, 1.25e3, {"-171.0", "45.5", "1250.0"}},
    {0.95, -0.94, 2.5, {"0.9", "-0.9", "2.5"}},
  };
  for (const Case &c : cases)
  {
    move(c.pan, c.tilt, c.zoom);
    ASSERT_TRUE(processEventsUntil([&] { return fields(box) == c.texts; })) << fields(box).join(" ").toStdString();
  }
}

TEST_F(OvQCameraBoxTest, HiddenBoxCatchesUpWhenShown)
{
  myCamera->setInitialized(true);
  OvQCameraBox box(myCamera.get());
  box.show();
  move(1, 2, 3);
  ASSERT_TRUE(processEventsUntil([&] { return fields(box) == QStringList({"1.0", "2.0", "3.0"}); }));

  box.hide();
  move(4, 5, 6);
  // A second pass after the one in move(), so that an update posted during the first would also
  // show up here.
  processPostedEvents();
  EXPECT_EQ(fields(box), QStringList({"1.0", "2.0", "3.0"}));

  // No new change is made: showing alone must bring in the values set while hidden.
  box.show();
  EXPECT_TRUE(processEventsUntil([&] { return fields(box) == QStringList({"4.0", "5.0", "6.0"}); }));
}

TEST_F(OvQCameraBoxTest, DestroyedOrDetachedDataLeavesItEmptyAndDisabled)
{
  myCamera->setInitialized(true);
  myCamera->setPanTiltZoom(1, 2, 3);
  OvQCameraBox box(myCamera.get());
  box.show();
  ASSERT_TRUE(box.isEnabled());
  ASSERT_EQ(fields(box), QStringList({"1.0", "2.0", "3.0"}));

  box.setCameraData(nullptr);
  EXPECT_EQ(box.cameraData(), nullptr);
  EXPECT_FALSE(box.isEnabled());
  EXPECT_EQ(fields(box), QStringList({"", "", ""}));
  // The detached data no longer reaches the box.
  move(7, 8, 9);
  processPostedEvents();
  EXPECT_EQ(fields(box), QStringList({"", "", ""}));

  // Reattaching reads the current values, 7, 8 and 9, which were set while the box was detached.
  box.setCameraData(myCamera.get());
  EXPECT_TRUE(box.isEnabled());
  EXPECT_EQ(fields(box), QStringList({"7.0", "8.0", "9.0"}));

  // Installed before the reset, because the message is written while the data is being destroyed.
  QtMessageCapture messages;
  myCamera.reset();
  EXPECT_EQ(box.cameraData(), nullptr);
  EXPECT_FALSE(box.isEnabled());
  EXPECT_EQ(fields(box), QStringList({"", "", ""}));
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQCameraBox::handleDataDestroyed() about to clear box")));
}

TEST_F(OvQCameraBoxTest, OrientationLaysOutOneRowOrThree)
{
  struct Cell
  {
    const char *name;
    int row;
    int column;
  };
  struct Case
  {
    int orientation;
    QSizePolicy::Policy horizontal;
    std::vector<Cell> cells;
  };
  // In the single row, columns 2 and 5 hold no widget: they are the gaps whose minimum width is
  // checked below. The three-row form uses columns 0 and 1 only.
  const Case cases[] = {
    {0,
     QSizePolicy::Expanding,
     {{"panLabel", 0, 0}, {"panEdit", 0, 1}, {"tiltLabel", 0, 3}, {"tiltEdit", 0, 4}, {"zoomLabel", 0, 6},
      {"zoomEdit", 0, 7}}},
    {1,
     QSizePolicy::Fixed,
     {{"panLabel", 0, 0}, {"panEdit", 0, 1}, {"tiltLabel", 1, 0}, {"tiltEdit", 1, 1}, {"zoomLabel", 2, 0},
      {"zoomEdit", 2, 1}}},
  };
  for (const Case &c : cases)
  {
    OvQCameraBox box(nullptr, nullptr, nullptr, Qt::WindowFlags(), c.orientation);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), c.horizontal);
    EXPECT_EQ(box.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QGridLayout *grid = qobject_cast<QGridLayout *>(box.layout());
    ASSERT_NE(grid, nullptr);
    for (const Cell &cell : c.cells)
    {
      QWidget *widget = box.findChild<QWidget *>(QString::fromLatin1(cell.name));
      ASSERT_NE(widget, nullptr) << cell.name;
      int row = -1;
      int column = -1;
      int rowSpan = 0;
      int columnSpan = 0;
      // The position comes from the grid's own bookkeeping, not from pixels, so the box need not
      // be shown.
      grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
      EXPECT_EQ(row, cell.row) << c.orientation << " " << cell.name;
      EXPECT_EQ(column, cell.column) << c.orientation << " " << cell.name;
    }
    if (c.orientation == 0)
    {
      EXPECT_EQ(grid->columnMinimumWidth(2), 5);
      EXPECT_EQ(grid->columnMinimumWidth(5), 5);
    }
  }
  // The temporary box lives until the full expression ends, so the label is still valid when its
  // text is read.
  EXPECT_EQ(OvQCameraBox(nullptr).findChild<OvQLabel *>(QStringLiteral("tiltLabel"))->text(),
            QStringLiteral("Tilt:"));
}

} // namespace
