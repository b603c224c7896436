// The map screenshot: the picture's size and orientation from the map's
// bounds and the image preferences, and a real JPEG file drawn from a map
// view.

#include "CorvanMapScreenshot.h"
#include "OvQEnv.h"
#include "OvQImageUserPrefs.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapView.h"

#include "FileSizeLimit.h"
#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPalette>
#include <QPolygon>
#include <QStatusBar>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The sides are stored as given and are not sorted, so a case can also pass a top larger than its
// bottom.
OvQ::DoubleRect rect(double left, double top, double right, double bottom)
{
  OvQ::DoubleRect result;
  result.left = left;
  result.top = top;
  result.right = right;
  result.bottom = bottom;
  return result;
}

// Each side is (extent + 1) / resolution, rounded to the nearest integer, plus 1, plus the margin
// at both ends. For the wide map at 50 with a margin of 10 that is 5000 / 50 + 1 + 20 = 121 across
// and 2000 / 50 + 1 + 20 = 61 down. A resolution below 1 is taken as 50.
TEST(MapScreenshotSizeTest, PictureCoversTheBoundsAtTheResolutionWithTheMarginAround)
{
  struct Case
  {
    const char *name;
    OvQ::DoubleRect bounds;
    int resolution;
    int margin;
    QSize size;
  };
  // The two rounding rows differ by one unit: an extent of 74 gives 75 / 50 = 1.5, which goes up
  // to 2 and makes 3 pixels, while 73 gives 74 / 50 = 1.48, which goes down to 1 and makes 2.
  const Case cases[] = {
    {"wide map", rect(0, 0, 4999, 1999), 50, 10, QSize(121, 61)},
    {"larger map", rect(0, 0, 9999, 4999), 50, 10, QSize(221, 121)},
    {"no margin with the scale in the name", rect(0, 0, 4999, 1999), 50, 0, QSize(101, 41)},
    {"negative corner", rect(-2500, -1000, 2499, 999), 50, 10, QSize(121, 61)},
    {"halves go up", rect(0, 0, 74, 24), 50, 0, QSize(3, 2)},
    {"below a half goes down", rect(0, 0, 73, 23), 50, 0, QSize(2, 1)},
    {"resolution 0 counts as the default", rect(0, 0, 4999, 1999), 0, 10, QSize(121, 61)},
    {"negative resolution counts as the default", rect(0, 0, 4999, 1999), -20, 10, QSize(121, 61)},
    {"finest resolution", rect(0, 0, 99, 49), 1, 10, QSize(121, 71)},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CorvanMapScreenshot::pictureSize(c.bounds, c.resolution, c.margin), c.size);
  }
}

TEST(MapScreenshotSizeTest, BoundsTooLargeForAPictureGiveAnEmptySize)
{
  const double huge = std::numeric_limits<int>::max();
  // From -2147483647 to 2147483647 at 1 unit a pixel the picture would be about 4.29 thousand
  // million pixels wide, twice what the int in a QSize holds.
  EXPECT_TRUE(CorvanMapScreenshot::pictureSize(rect(-huge, 0, huge, 10), 1, 10).isEmpty());
  EXPECT_TRUE(CorvanMapScreenshot::pictureSize(rect(0, -huge, 10, huge), 1, 10).isEmpty());
  // An infinite side stays infinite after the division by 50, so no resolution brings it into the
  // range of an int.
  const double infinite = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(CorvanMapScreenshot::pictureSize(rect(0, 0, infinite, 10), 50, 10).isEmpty());
}

// Two limits hold at once, both inclusive: 4096 * 4096 = 16777216 pixels in all, and 65500 pixels
// a side. 65500 x 256 is 16768000 pixels and passes both.
TEST(MapScreenshotSizeTest, PixelBudgetHoldsSixteenMillionPixelsWithSidesAJpegFileHolds)
{
  struct Case
  {
    const char *name;
    QSize size;
    bool isWithin;
  };
  // Some rows break one limit and keep the other: 4097 x 4096 has 16781312 pixels but short sides,
  // and 65501 x 1 has few pixels but too long a side. A default QSize is -1 x -1, whose product is
  // 1, so the pixel count alone would let it through.
  const Case cases[] = {
    {"a small map", QSize(121, 61), true},
    {"square at the budget", QSize(4096, 4096), true},
    {"one column more", QSize(4097, 4096), false},
    {"long and thin at the longest side", QSize(65500, 256), true},
    {"high and thin at the longest side", QSize(256, 65500), true},
    {"a column longer than a JPEG file holds", QSize(65501, 1), false},
    {"a row higher than a JPEG file holds", QSize(1, 65501), false},
    {"long and thin at the budget's pixels", QSize(4096 * 4096, 1), false},
    {"a kilometre at 50 a pixel", QSize(20021, 20021), false},
    {"sides whose product overflows an int", QSize(70000, 70000), false},
    {"a size that does not fit", QSize(), false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CorvanMapScreenshot::isWithinPixelBudget(c.size), c.isWithin);
  }
}

// In portrait the sides come back untouched, with top above bottom as given. In landscape the y
// range 20 to 300 runs from left to right and the x range -100 to 500 from top to bottom, both
// from the smaller value to the larger.
TEST(MapScreenshotSizeTest, LandscapeExchangesTheAxesInAscendingOrder)
{
  const OvQ::DoubleRect bounds = rect(-100, 300, 500, 20);
  const OvQ::DoubleRect portrait = CorvanMapScreenshot::toPictureRect(bounds, false);
  EXPECT_EQ(portrait.left, -100);
  EXPECT_EQ(portrait.top, 300);
  EXPECT_EQ(portrait.right, 500);
  EXPECT_EQ(portrait.bottom, 20);

  const OvQ::DoubleRect landscape = CorvanMapScreenshot::toPictureRect(bounds, true);
  EXPECT_EQ(landscape.left, 20);
  EXPECT_EQ(landscape.right, 300);
  EXPECT_EQ(landscape.top, -100);
  EXPECT_EQ(landscape.bottom, 500);
}

// The angle is rounded to whole degrees and kept only if that is a multiple of 90: 89.6 becomes 90
// and stays, 89.4 becomes 89 and gives 0. The multiple is not brought into the range 0 to 359, so
// 360 and -90 come back as they are.
TEST(MapScreenshotSizeTest, OnlyQuarterTurnsOfTheViewAreKept)
{
  struct Case
  {
    double degrees;
    int rotation;
  };
  const Case cases[] = {{0, 0},     {90, 90},   {89.6, 90}, {180.4, 180}, {270, 270},
                        {45, 0},    {89.4, 0},  {359, 0},   {360, 360},   {-90, -90},
                        {std::nan(""), 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(CorvanMapScreenshot::toPictureRotation(c.degrees), c.rotation);
  }
}

TEST(MapScreenshotSizeTest, PathEndsInJpgOnce)
{
  EXPECT_EQ(CorvanMapScreenshot::toJpegPath("/home/u/Screenshots/map1"), "/home/u/Screenshots/map1.jpg");
  EXPECT_EQ(CorvanMapScreenshot::toJpegPath("/home/u/Screenshots/a.jpg"), "/home/u/Screenshots/a.jpg");
}

TEST(MapScreenshotSizeTest, PixmapFallsBackToBlackAndWhiteThenToNone)
{
  // Starts as true so that the check after the call shows that makePixmap() writes the flag even
  // when no fallback was needed.
  bool isBlackAndWhite = true;
  QPixmap small = CorvanMapScreenshot::makePixmap(QSize(12, 8), &isBlackAndWhite);
  EXPECT_FALSE(small.isNull());
  EXPECT_FALSE(isBlackAndWhite);
  EXPECT_EQ(small.size(), QSize(12, 8));

  EXPECT_TRUE(CorvanMapScreenshot::makePixmap(QSize(), &isBlackAndWhite).isNull());
  EXPECT_FALSE(isBlackAndWhite);
}

/// A map with a solid block of points at (0, 0)-(40, 40) on the default
/// scan and bounds (0, 0)-(4999, 1999), a view on it (never shown) in a
/// known background colour, image preferences at their defaults, and a
/// folder for the files.
class MapScreenshotTest : public ::testing::Test
{
protected:
  // Red 32, green 64, blue 192. The blue is 192 away from black, against a tolerance of 40, so
  // isNear() cannot take the background for a scan point or a point for the background.
  static constexpr QRgb BACKGROUND = 0xff2040c0;

  void SetUp() override
  {
    mapData = new OvQMapData();
    QPolygon points;
    // Both loops include 40, which gives 41 x 41 = 1681 points, one on each whole unit.
    for (int x = 0; x <= 40; ++x)
      for (int y = 0; y <= 40; ++y)
        points << QPoint(x, y);
    mapData->addPoints(points, "");
    // The bounds are set by hand and reach far beyond the block of points, so the expected picture
    // sizes follow from these two corners and not from where the points lie.
    mapData->setMinPos(QPoint(0, 0), "");
    mapData->setMaxPos(QPoint(4999, 1999), "");
    mapData->setInitialized(true);
    map = new OvQMap(mapData);
    view = std::make_unique<OvQMapView>(map);
    view->resize(200, 150);
    QPalette palette = view->palette();
    palette.setColor(view->backgroundRole(), QColor::fromRgb(BACKGROUND));
    view->setPalette(palette);
  }

  void TearDown() override
  {
    // The view goes first because it was built on the map, and the map goes before the data it was
    // built on. No event loop runs between tests, so deferred deletions are sent by hand;
    // otherwise objects waiting for them would live on into the next test.
    view.reset();
    map->destroy();
    mapData->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QString path(const QString &name) const { return QString::fromStdString(dir.path()) + "/" + name; }

  /// Whether the colours are alike within what JPEG compression changes.
  static bool isNear(QRgb actual, QRgb expected)
  {
    // The limit applies to each channel by itself, and the alpha is not compared: 40, 40, 40 still
    // counts as black, 41 in one channel does not.
    const int tolerance = 40;
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
  }

  TempDir dir{"screenshot"};
  OvQImageUserPrefs imagePrefs{false};
  OvQMapData *mapData = nullptr; // released with destroy()
  OvQMap *map = nullptr;         // released with destroy()
  std::unique_ptr<OvQMapView> view;
};

TEST_F(MapScreenshotTest, WritesAJpegOfTheWholeMapAtTheResolution)
{
  // The path goes in without a suffix. The result has to carry the completed path and the bare
  // file name, because report() is given nothing else to name the file by.
  const CorvanMapScreenshot::Result result =
    CorvanMapScreenshot::take(view.get(), &imagePrefs, path("map1"), "robot: ");

  EXPECT_EQ(result.outcome, CorvanMapScreenshot::WRITTEN);
  EXPECT_FALSE(result.isBlackAndWhite);
  EXPECT_EQ(result.filePath, path("map1.jpg"));
  EXPECT_EQ(result.fileName, "map1.jpg");
  QImageReader reader(path("map1.jpg"));
  EXPECT_EQ(reader.format(), "jpeg");
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(121, 61));
  EXPECT_EQ(result.size, QSize(121, 61));

  // The view's background fills the picture away from the points.
  const QRgb farCorner = picture.pixel(picture.width() - 3, 2);
  // The pixel is (118, 2), in the margin at the top right. The points lie at the map's lower left
  // corner, and at 50 units a pixel their 40 units cover about one pixel.
  EXPECT_TRUE(isNear(farCorner, BACKGROUND)) << std::hex << farCorner;
}

TEST_F(MapScreenshotTest, ScanPointsAreInThePictureOnlyWhenTheViewShowsThem)
{
  // A small map at a millimetre a pixel, so that the points' block is solid:
  // 200 x 100 world units in a 221 x 121 picture.
  mapData->setMaxPos(QPoint(199, 99), "");
  imagePrefs.setJpegResolution(1);
  // Both passes draw the same map and differ only in the layer's visibility, so a change in the
  // block's pixel can come only from the layer.
  for (bool isShown : {true, false})
  {
    SCOPED_TRACE(isShown);
    view->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, isShown);
    const QString name = isShown ? "shown" : "hidden";
    ASSERT_EQ(CorvanMapScreenshot::take(view.get(), &imagePrefs, path(name), QString()).outcome,
              CorvanMapScreenshot::WRITTEN);
    const QImage picture(path(name + ".jpg"));
    ASSERT_EQ(picture.size(), QSize(221, 121));
    // World (20, 20), the middle of the block, with y upward.
    const QRgb block = picture.pixel(22, 93);
    // The two checks are opposites, so the pixel has to have one of the two colours; a third
    // colour fails in either pass.
    EXPECT_EQ(isNear(block, qRgb(0, 0, 0)), isShown) << std::hex << block;
    EXPECT_EQ(isNear(block, BACKGROUND), !isShown) << std::hex << block;
    const QRgb away = picture.pixel(180, 20);
    EXPECT_TRUE(isNear(away, BACKGROUND)) << std::hex << away;
  }
}

TEST_F(MapScreenshotTest, PreferencesDecideTheSizeAndAResolutionBelowOneIsTheDefault)
{
  struct Case
  {
    const char *name;
    bool isLandscape;
    int resolution;
    bool isScaleInName;
    QSize size;
  };
  // At 100 units a pixel the map gives 5000 / 100 + 21 = 71 by 2000 / 100 + 21 = 41. The scale in
  // the name takes away the margin of 10 pixels at each end, so 121 x 61 becomes 101 x 41.
  const Case cases[] = {
    {"coarser", false, 100, false, QSize(71, 41)},
    {"landscape", true, 50, false, QSize(61, 121)},
    {"scale in the name: no margin", false, 50, true, QSize(101, 41)},
    {"resolution 0", false, 0, false, QSize(121, 61)},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each row sets all three preferences, because imagePrefs lives through the whole loop and a
    // value left by the row before would change the size.
    imagePrefs.setLandscape(c.isLandscape);
    imagePrefs.setJpegResolution(c.resolution);
    imagePrefs.setIncludeScaleInName(c.isScaleInName);
    const QString name = QStringLiteral("case%1.jpg").arg(index++);
    const CorvanMapScreenshot::Result result = CorvanMapScreenshot::take(view.get(), &imagePrefs, path(name));
    ASSERT_EQ(result.outcome, CorvanMapScreenshot::WRITTEN);
    EXPECT_EQ(QImage(path(name)).size(), c.size);
  }

  // Without preferences the defaults hold.
  ASSERT_EQ(CorvanMapScreenshot::take(view.get(), nullptr, path("defaults")).outcome,
            CorvanMapScreenshot::WRITTEN);
  EXPECT_EQ(QImage(path("defaults.jpg")).size(), QSize(121, 61));
}

TEST_F(MapScreenshotTest, SavedFileIsToldInTheStatusBarAndAFailedWriteInAWarningBox)
{
  QStatusBar statusBar;
  const CorvanMapScreenshot::Result written =
    CorvanMapScreenshot::take(view.get(), &imagePrefs, path("a.jpg"));
  ASSERT_EQ(written.outcome, CorvanMapScreenshot::WRITTEN);
  EXPECT_TRUE(QFile::exists(path("a.jpg")));
  EXPECT_FALSE(QFile::exists(path("a.jpg.jpg")));

  // In place before report() is called, so that a warning box raised there is counted and its
  // texts are kept.
  MessageBoxAnswers answers;
  CorvanMapScreenshot::report(written, &statusBar);
  EXPECT_EQ(statusBar.currentMessage(), "Saved file a.jpg");
  EXPECT_EQ(answers.count(), 0);

  // A folder that does not exist cannot take the file.
  const CorvanMapScreenshot::Result failed =
    CorvanMapScreenshot::take(view.get(), &imagePrefs, path("missing/b"));
  // take() does not create the missing folder. The result still holds the file name with its
  // suffix, because the warning box quotes it.
  EXPECT_EQ(failed.outcome, CorvanMapScreenshot::WRITE_FAILED);
  EXPECT_EQ(failed.fileName, "b.jpg");

  // The message of the successful save is still there; without clearing it, the last check could
  // not tell whether the failure wrote to the status bar.
  statusBar.clearMessage();
  CorvanMapScreenshot::report(failed, &statusBar);
  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastText(),
            "An error occurred while attempting to take a screenshot.  The file b.jpg could not be written.");
  EXPECT_EQ(answers.lastCaption(), OvQEnv::getIt()->getAppName());
  EXPECT_EQ(answers.lastButtons(), QStringList{"&OK"});
  EXPECT_TRUE(statusBar.currentMessage().isEmpty());
}

TEST_F(MapScreenshotTest, PictureAboveThePixelBudgetIsNotTakenAndTheLineNamesTheRobot)
{
  struct Case
  {
    const char *name;
    QPoint minPos;
    QPoint maxPos;
    int resolution;
    const char *size;
  };
  // The sizes in the log line leave out the 21 pixels a side that the picture adds, while the
  // decision counts them: 4076 x 4096 is 16695296 pixels, but the picture of 4097 x 4117 has
  // 16867349, above 16777216. In the last row a side is 2000000000 + 2000000000 + 1 units, which
  // an int cannot hold.
  const Case cases[] = {
    {"a kilometre at the default 50 a pixel", QPoint(0, 0), QPoint(999999, 999999), 50, "20000 x 20000"},
    {"above the budget at the finest resolution", QPoint(0, 0), QPoint(4075, 4095), 1, "4076 x 4096"},
    {"bounds no picture can hold", QPoint(-2000000000, -2000000000), QPoint(2000000000, 2000000000), 1,
     "4000000001 x 4000000001"},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    mapData->setMinPos(c.minPos, "");
    mapData->setMaxPos(c.maxPos, "");
    imagePrefs.setJpegResolution(c.resolution);
    QtMessageCapture capture;
    MessageBoxAnswers answers;
    QStatusBar statusBar;
    const QString name = QStringLiteral("large%1").arg(index++);

    const CorvanMapScreenshot::Result result =
      CorvanMapScreenshot::take(view.get(), &imagePrefs, path(name), "robots: ", "Rover");
    CorvanMapScreenshot::report(result, &statusBar);

    // A picture refused for its size is told in the log alone, with no box, no status bar message
    // and no file. The line quotes the path as it was passed in, without the suffix.
    EXPECT_EQ(result.outcome, CorvanMapScreenshot::TOO_LARGE);
    EXPECT_TRUE(capture.contains(QStringLiteral("robots: CorvanMainWindow::handleScreenshotRequested(%1) not taken "
                                                "for robot Rover: the map at %2 units a pixel is %3 pixels, more "
                                                "than 16777216")
                                   .arg(path(name))
                                   .arg(c.resolution)
                                   .arg(QString::fromLatin1(c.size))))
      << qPrintable(capture.messages().join('\n'));
    EXPECT_FALSE(QFile::exists(path(name + ".jpg")));
    EXPECT_EQ(answers.count(), 0);
    EXPECT_TRUE(statusBar.currentMessage().isEmpty());
  }

  // Within the budget at the finest resolution, the picture is taken as it was.
  mapData->setMinPos(QPoint(0, 0), "");
  mapData->setMaxPos(QPoint(1999, 999), "");
  const CorvanMapScreenshot::Result small = CorvanMapScreenshot::take(view.get(), &imagePrefs, path("small"));
  EXPECT_EQ(small.outcome, CorvanMapScreenshot::WRITTEN);
  EXPECT_EQ(QImage(path("small.jpg")).size(), QSize(2021, 1021));
}

TEST_F(MapScreenshotTest, ASideLongerThanAJpegFileHoldsIsNotTakenAndLeavesNoFile)
{
  // At the default 50 mm a pixel with the 10-pixel margin: a picture is
  // extent / 50 + 21 pixels a side, 65500 at most.
  struct Case
  {
    const char *name;
    QPoint maxPos;
    bool isLandscape;
    QSize size;
    bool isTaken;
  };
  // The size formula solved for the extent: 65500 - 21 = 65479 pixels of map, times 50 is 3273950
  // units, less 1 because the formula adds 1 to the extent. Another 50 units make exactly one more
  // pixel.
  const int longest = (65500 - 21) * 50 - 1;
  // These pictures are far below the pixel budget, the largest being 70021 x 61 = 4271281 pixels,
  // so only the limit on a side can refuse them. The landscape row shows that the size in the
  // result is the one after the axes are exchanged.
  const Case cases[] = {
    {"a corridor of 3.5 km along x", QPoint(3499999, 1999), false, QSize(70021, 61), false},
    {"a corridor of 3.5 km along y", QPoint(1999, 3499999), false, QSize(61, 70021), false},
    {"the x corridor in landscape", QPoint(3499999, 1999), true, QSize(61, 70021), false},
    {"the longest side along x", QPoint(longest, 1999), false, QSize(65500, 61), true},
    {"the longest side along y", QPoint(1999, longest), false, QSize(61, 65500), true},
    {"a pixel over along x", QPoint(longest + 50, 1999), false, QSize(65501, 61), false},
    {"a pixel over along y", QPoint(1999, longest + 50), false, QSize(61, 65501), false},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    mapData->setMaxPos(c.maxPos, "");
    imagePrefs.setLandscape(c.isLandscape);
    QtMessageCapture capture;
    MessageBoxAnswers answers;
    QStatusBar statusBar;
    const QString name = QStringLiteral("corridor%1").arg(index++);

    const CorvanMapScreenshot::Result result =
      CorvanMapScreenshot::take(view.get(), &imagePrefs, path(name), "robots: ", "Rover");
    CorvanMapScreenshot::report(result, &statusBar);

    EXPECT_EQ(result.size, c.size);
    EXPECT_EQ(result.outcome, c.isTaken ? CorvanMapScreenshot::WRITTEN : CorvanMapScreenshot::TOO_LARGE);
    EXPECT_EQ(answers.count(), 0);
    if (c.isTaken)
    {
      // QImageReader::size() gets the size from the file's header, so a picture 65500 pixels long
      // need not be decoded here.
      EXPECT_EQ(QImageReader(path(name + ".jpg")).size(), c.size);
      EXPECT_EQ(statusBar.currentMessage(), QStringLiteral("Saved file %1.jpg").arg(name));
    }
    else
    {
      EXPECT_TRUE(capture.contains(QStringLiteral("robots: CorvanMainWindow::handleScreenshotRequested(%1) not "
                                                  "taken for robot Rover: the map at 50 units a pixel is %2 x %3 "
                                                  "pixels, a side longer than the 65500 a JPEG file holds")
                                     .arg(path(name))
                                     .arg(c.size.width())
                                     .arg(c.size.height())))
        << qPrintable(capture.messages().join('\n'));
      EXPECT_FALSE(QFile::exists(path(name + ".jpg")));
      EXPECT_TRUE(statusBar.currentMessage().isEmpty());
    }
    // Clears away the pictures that were written, so whatever the folder still holds after the
    // loop was left by a refused one.
    QFile::remove(path(name + ".jpg"));
  }
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList());
}

TEST_F(MapScreenshotTest, AnEncodingThatFailsLeavesNoFileAndIsReported)
{
  // A millimetre a pixel: a picture of 221 x 121 whose file is larger than
  // the process may write.
  mapData->setMaxPos(QPoint(199, 99), "");
  imagePrefs.setJpegResolution(1);
  // Declared outside the block because the limit has to end before the checks and the second
  // take(), which need the process to write normally again.
  CorvanMapScreenshot::Result result;
  {
    FileSizeLimit limit(256);
    // If the limit could not be set, the write would succeed and the test would show nothing about
    // a failed one, so it stops here.
    ASSERT_TRUE(limit.ok());
    result = CorvanMapScreenshot::take(view.get(), &imagePrefs, path("pic"), QString());
  }
  EXPECT_EQ(result.outcome, CorvanMapScreenshot::WRITE_FAILED);
  EXPECT_EQ(result.fileName, "pic.jpg");
  // Neither the file nor a part of it under another name.
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList());

  MessageBoxAnswers answers;
  CorvanMapScreenshot::report(result, nullptr);
  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastText(),
            "An error occurred while attempting to take a screenshot.  The file pic.jpg could not be written.");

  // Without the limit the same picture is written whole.
  ASSERT_EQ(CorvanMapScreenshot::take(view.get(), &imagePrefs, path("pic"), QString()).outcome,
            CorvanMapScreenshot::WRITTEN);
  EXPECT_EQ(QImage(path("pic.jpg")).size(), QSize(221, 121));
  // Names that begin with a dot are listed only with QDir::Hidden, so a temporary file left behind
  // would show up beside pic.jpg.
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden),
            QStringList{"pic.jpg"});
}

TEST_F(MapScreenshotTest, ViewWithoutAMapTakesNothing)
{
  // There are two ways to have no map: a view built on a null map, and no view at all. Both give
  // NO_MAP and no file. At least one of them logs an assertion line, after which the program
  // carries on.
  OvQMapView empty(nullptr);
  QtMessageCapture capture;
  EXPECT_EQ(CorvanMapScreenshot::take(&empty, &imagePrefs, path("none")).outcome,
            CorvanMapScreenshot::NO_MAP);
  EXPECT_EQ(CorvanMapScreenshot::take(nullptr, &imagePrefs, path("none")).outcome,
            CorvanMapScreenshot::NO_MAP);
  EXPECT_TRUE(capture.contains("ASSERT:"));
  EXPECT_FALSE(QFile::exists(path("none.jpg")));
}
} // namespace
