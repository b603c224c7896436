/*
 * Draws a whole map into an off-screen pixmap and writes it as a JPEG file. take() derives the
 * picture's size from the map's bounds and the image preferences, refuses one that is too large,
 * and then lets a temporary view of the same map supply the transform for the painter. The small
 * helpers hold the arithmetic and keep no state. The Result that take() returns carries the
 * outcome and file name on to report(), which tells the user.
 */
#include "CorvanMapScreenshot.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQFileData.h"
#include "OvQImageUserPrefs.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapView.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQMessageBox.h"
#include "OvQWMatrix.h"

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace
{
const QString JPEG_SUFFIX = QStringLiteral(".jpg");
/// The finest detail: a file is looked at closely, and drawn only once.
const int PICTURE_DETAIL_LEVEL = 1;
/// The largest side a picture may have; beyond it the size reads as empty.
const double MAX_PICTURE_SIDE = std::numeric_limits<int>::max() / 4;

// Texts are looked up under the context "CorvanMainWindow". A translation filed under another
// context is not found, and the source text is shown instead.
QString screenshotText(const char *text)
{
  return QCoreApplication::translate("CorvanMainWindow", text);
}

/// The view that draws the picture: its screen is the picture, and it has
/// no back buffer of its own since it is never shown.
class PictureView : public OvQMapView
{
public:
  explicit PictureView(OvQMap *map) : OvQMapView(map, nullptr, nullptr, Qt::WindowFlags()) {}

  void setPictureSize(const QSize &size)
  {
    // A widget that is never shown gets no resize event, so the size is handed over here. The back
    // buffer is cleared afterwards, so that nothing the update left there stays.
    updateScreenRect(size);
    myBackBuffer = QPixmap();
  }
  const OvQWMatrix &worldToScreenMatrix() const { return myWorldToScreenMatrix; }
};

/// Pixels for a world extent, halves going up; -1 when it does not fit.
double toPixels(double extent, int resolution)
{
  // An extent of 50 at 20 units a pixel is 2.5 and gives 3. A NaN fails both comparisons below and
  // so also gives -1.
  const double pixels = std::floor(extent / resolution + 0.5);
  return (pixels >= 0 && pixels <= MAX_PICTURE_SIDE) ? pixels : -1;
}
} // namespace

// The comparison is case-sensitive: "floor" becomes "floor.jpg" and "floor.jpg" stays, but
// "floor.JPG" becomes "floor.JPG.jpg".
QString CorvanMapScreenshot::toJpegPath(const QString &filePath)
{
  return filePath.endsWith(JPEG_SUFFIX) ? filePath : filePath + JPEG_SUFFIX;
}

int CorvanMapScreenshot::toPictureRotation(double degrees)
{
  // Infinite, NaN and very large angles are dropped before lround(), whose result must fit an int.
  // After rounding, only multiples of 90 are kept: 89.7 gives 90, 45 gives 0, and 450 stays 450.
  if (!std::isfinite(degrees) || std::fabs(degrees) > 360 * 1000)
    return 0;
  const int rounded = static_cast<int>(std::lround(degrees));
  return rounded % 90 == 0 ? rounded : 0;
}

OvQ::DoubleRect CorvanMapScreenshot::toPictureRect(const OvQ::DoubleRect &bounds, bool isLandscape)
{
  if (!isLandscape)
    return bounds;
  // The two axes change places, and min and max put each pair in ascending order. Bounds 300 wide
  // and 100 high come out 100 wide and 300 high.
  OvQ::DoubleRect rect;
  rect.left = std::min(bounds.top, bounds.bottom);
  rect.right = std::max(bounds.top, bounds.bottom);
  rect.top = std::min(bounds.left, bounds.right);
  rect.bottom = std::max(bounds.left, bounds.right);
  return rect;
}

QSize CorvanMapScreenshot::pictureSize(const OvQ::DoubleRect &rect, int resolution, int margin)
{
  if (resolution < 1)
    resolution = DEFAULT_JPEG_RESOLUTION;
  const double width = toPixels(rect.right - rect.left + 1, resolution);
  const double height = toPixels(rect.bottom - rect.top + 1, resolution);
  if (width < 0 || height < 0)
    return QSize();
  // The margin counts on both sides, plus one pixel. For a rect from 0 to 999 at 20 units a pixel,
  // the extent is 1000, or 50 pixels; a margin of 10 adds 21 and makes 71.
  const int border = 2 * margin + 1;
  return QSize(static_cast<int>(width) + border, static_cast<int>(height) + border);
}

// An empty size fails as well, which covers an extent that pictureSize() could not fit. The
// product is taken in long long because two int sides can overflow an int.
bool CorvanMapScreenshot::isWithinPixelBudget(const QSize &size)
{
  return !size.isEmpty() && size.width() <= MAX_PICTURE_SIDE_PIXELS && size.height() <= MAX_PICTURE_SIDE_PIXELS &&
         static_cast<long long>(size.width()) * static_cast<long long>(size.height()) <= MAX_PICTURE_PIXELS;
}

QPixmap CorvanMapScreenshot::makePixmap(const QSize &size, bool *isBlackAndWhite)
{
  if (isBlackAndWhite != nullptr)
    *isBlackAndWhite = false;
  if (size.isEmpty())
    return QPixmap();
  QPixmap pixmap(size);
  if (!pixmap.isNull())
    return pixmap;
  // A bitmap needs only one bit a pixel, so it may still fit where the full-colour pixmap did not.
  QBitmap bitmap(size);
  if (bitmap.isNull())
    return QPixmap();
  if (isBlackAndWhite != nullptr)
    *isBlackAndWhite = true;
  return std::move(bitmap);
}

CorvanMapScreenshot::Result CorvanMapScreenshot::take(OvQMapView *mapView,
                                                      OvQImageUserPrefs *imagePrefs,
                                                      const QString &filePath,
                                                      const QString &logPrefix,
                                                      const QString &robotName)
{
  Result result;
  if (!OVQ_ASSERT((mapView != NULL) && (mapView->map() != NULL) && (mapView->mapData() != NULL)))
    return result;
  OvQMap *map = mapView->map();
  // Held in locals because the log calls below use their constData() pointers.
  const QByteArray prefix = logPrefix.toLocal8Bit();
  const QByteArray requested = filePath.toLocal8Bit();

  result.filePath = toJpegPath(filePath);
  result.fileName = OvQFileData::getFileName(result.filePath);

  const bool isLandscape = imagePrefs != nullptr && imagePrefs->isLandscape();
  const int resolution =
    imagePrefs != nullptr ? imagePrefs->getJpegResolution() : DEFAULT_JPEG_RESOLUTION;
  const int quality = imagePrefs != nullptr ? imagePrefs->getJpegQuality() : DEFAULT_JPEG_QUALITY;
  const int margin = (imagePrefs != nullptr && imagePrefs->isIncludeScaleInName()) ? 0 : MARGIN_PIXELS;

  const OvQ::DoubleRect rect = toPictureRect(mapView->mapData()->boundingRect(nullptr), isLandscape);
  result.size = pictureSize(rect, resolution, margin);
  if (!isWithinPixelBudget(result.size))
  {
    // Refused rather than taken coarser: a picture that is written always
    // has the resolution the preferences give.
    const int usedResolution = resolution >= 1 ? resolution : DEFAULT_JPEG_RESOLUTION;
    const QByteArray robot = robotName.toLocal8Bit();
    // Worked out again in floating point, without the border, because result.size is empty when
    // the extent was too large to fit.
    const double width = std::floor((rect.right - rect.left + 1) / usedResolution + 0.5);
    const double height = std::floor((rect.bottom - rect.top + 1) / usedResolution + 0.5);
    // Tells a picture with too many pixels in all from one that is merely too long on a side, so
    // that the log names the limit that was hit.
    const bool isSideOnly =
      !result.size.isEmpty() &&
      static_cast<long long>(result.size.width()) * static_cast<long long>(result.size.height()) <=
        MAX_PICTURE_PIXELS;
    if (!isSideOnly)
      qWarning("%sCorvanMainWindow::handleScreenshotRequested(%s) not taken for robot %s: the map at %i units "
               "a pixel is %.0f x %.0f pixels, more than %lld; a coarser resolution in the image preferences "
               "makes it smaller",
               prefix.constData(), requested.constData(), robot.constData(), usedResolution, width, height,
               MAX_PICTURE_PIXELS);
    else
      qWarning("%sCorvanMainWindow::handleScreenshotRequested(%s) not taken for robot %s: the map at %i units "
               "a pixel is %i x %i pixels, a side longer than the %i a JPEG file holds; a coarser resolution "
               "in the image preferences makes it smaller",
               prefix.constData(), requested.constData(), robot.constData(), usedResolution,
               result.size.width(), result.size.height(), MAX_PICTURE_SIDE_PIXELS);
    result.outcome = TOO_LARGE;
    return result;
  }

  const int rotation = toPictureRotation(mapView->degreesRotated());
  // No selected item is marked in the picture.
  map->clearSelection(true);

  const QColor background = mapView->palette().color(mapView->backgroundRole());
  std::unique_ptr<PictureView> view = std::make_unique<PictureView>(map);
  if (rotation > 0)
    view->userPrefs()->setUserDegreesRotated(rotation);
  if (!result.size.isEmpty())
    view->setPictureSize(result.size);
  QPalette palette = view->palette();
  palette.setColor(view->backgroundRole(), background);
  view->setPalette(palette);
  view->setLayerVisible(OvQ::UI_LAYER, false);
  view->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER,
                        mapView->isLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER));
  view->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER,
                        mapView->isLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER));
  // The picture size is set before this and the painter takes the matrix after it, so the
  // transform used for drawing reflects both.
  view->moveAround(rect, 1.0);

  QPixmap pixmap = makePixmap(result.size, &result.isBlackAndWhite);
  if (pixmap.isNull())
  {
    qWarning("%sCorvanMainWindow::handleScreenshotRequested(%s) insufficient memory",
             prefix.constData(), requested.constData());
    result.outcome = NO_MEMORY;
    return result;
  }
  if (result.isBlackAndWhite)
    qDebug("%sCorvanMainWindow::handleScreenshotRequested(%s) taking black & white screenshot",
           prefix.constData(), requested.constData());

  // Override cursors stack, so this needs exactly one restoreOverrideCursor(). A return added
  // between the two would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  pixmap.fill(Qt::white);
  {
    // The block ends the painter before the pixmap is saved. The false passed with the transform
    // replaces the painter's own instead of combining with it.
    QPainter painter(&pixmap);
    const QRect screen = OvQ::toRect(view->screenRect());
    painter.setClipRect(screen);
    painter.fillRect(screen, background);
    painter.setWorldTransform(view->worldToScreenMatrix(), false);
    map->draw(view.get(), rect, &painter, PICTURE_DETAIL_LEVEL);
  }
  // Under a temporary name until the whole picture is in the file: one the
  // encoder gives up on, or whose last bytes the disk refuses, leaves nothing
  // in the folder. The image writer ignores a failure of its closing flush,
  // and the saved file of one at its commit, so the flush is checked here.
  QSaveFile file(result.filePath);
  // The chain stops at the first step that fails, so commit(), which puts the file under its real
  // name, is reached only after a complete write and a successful flush.
  const bool isSaved = file.open(QIODevice::WriteOnly) && pixmap.save(&file, "JPEG", quality) && file.flush() &&
                       file.error() == QFileDevice::NoError && file.commit();
  QApplication::restoreOverrideCursor();

  result.outcome = isSaved ? WRITTEN : WRITE_FAILED;
  return result;
}

void CorvanMapScreenshot::report(const Result &result, QStatusBar *statusBar)
{
  if (result.outcome == WRITTEN)
  {
    if (statusBar != nullptr)
      statusBar->showMessage(screenshotText("Saved file %1").arg(result.fileName), SAVED_MESSAGE_MSECS);
    return;
  }
  // The refusals for size and memory show the user nothing here; take() has already logged a
  // warning for them.
  if (result.outcome != WRITE_FAILED)
    return;
  OvQOptionalMessageBox::warning(QString(), nullptr, OvQEnv::getIt()->getAppName(),
                                 screenshotText("An error occurred while attempting to take a "
                                            "screenshot.  The file %1 could not be written.")
                                   .arg(result.fileName),
                                 screenshotText("&OK"));
}
