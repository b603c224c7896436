#ifndef CORVANMAPSCREENSHOT_H
#define CORVANMAPSCREENSHOT_H

#include "OvQ.h"

#include <QPixmap>
#include <QSize>
#include <QString>

class OvQImageUserPrefs;
class OvQMapView;
class QStatusBar;

/// The picture of a whole map that a robot server asks for: the map of the
/// main window's map view, drawn by a view of its own at the resolution of
/// the image preferences, written as a JPEG file.
///
/// The window serves a request only while it accepts them and has a map
/// view, then takes the picture and tells the operator:
///
///   CorvanMapScreenshot::Result result =
///       CorvanMapScreenshot::take(mapPane->mapView(), imagePrefs(), filePath, logPrefix);
///   CorvanMapScreenshot::report(result, statusBar());
///
/// The file path comes from the robot's client action data, which has made
/// the server's name a plain base name in the user's screenshot folder that
/// names no file yet. GUI thread only.
class CorvanMapScreenshot
{
public:
  /// World units per picture pixel when the preferences hold none that is
  /// usable.
  static constexpr int DEFAULT_JPEG_RESOLUTION = 50;
  static constexpr int DEFAULT_JPEG_QUALITY = 90;
  /// Pixels around the map; none when the scale goes into the file name.
  static constexpr int MARGIN_PIXELS = 10;
  /// How long the status bar tells that the file was saved.
  static constexpr int SAVED_MESSAGE_MSECS = 5000;
  /// The most pixels a picture may have: 4096 x 4096, 64 MiB at 32 bits a
  /// pixel, filled, drawn and encoded on the GUI thread in a moment. It
  /// holds a map of 200 m x 200 m at the default 50 mm a pixel; a larger
  /// map needs a coarser resolution in the image preferences.
  static constexpr long long MAX_PICTURE_PIXELS = 4096LL * 4096LL;
  /// The longest side a picture may have: what the JPEG writer takes
  /// (libjpeg refuses more than 65500 pixels a side; the pixmap itself could
  /// be longer). A corridor 3.5 km long at the default 50 mm a pixel is
  /// within the budget but beyond this.
  static constexpr int MAX_PICTURE_SIDE_PIXELS = 65500;

  enum Outcome
  {
    /// The file was written.
    WRITTEN,
    /// The picture was taken but the file could not be written.
    WRITE_FAILED,
    /// Not even a black and white picture of that size could be made.
    NO_MEMORY,
    /// The picture would have more than MAX_PICTURE_PIXELS pixels, or a side
    /// longer than MAX_PICTURE_SIDE_PIXELS: not taken.
    TOO_LARGE,
    /// The view shows no map.
    NO_MAP
  };

  struct Result
  {
    Outcome outcome = NO_MAP;
    /// Taken in black and white for want of memory.
    bool isBlackAndWhite = false;
    /// The file written, or that could not be written.
    QString filePath;
    /// Its name without the folder.
    QString fileName;
    /// The picture's size in pixels.
    QSize size;
  };

  /// Draws the map of the view into a picture and writes it to the path
  /// (".jpg" added when missing). The view's selection is cleared first, so
  /// that no item is marked in the picture. imagePrefs may be null (the
  /// defaults hold then); neither pointer is kept. A picture above the pixel
  /// budget is not taken, with a warning line that names the robot whose
  /// server asked (robotName). The log lines start with logPrefix.
  ///
  /// The file is written under a temporary name beside it and takes its
  /// name only once the whole picture is in: a write that fails leaves no
  /// file behind (and a file of that name as it was).
  static Result take(OvQMapView *mapView, OvQImageUserPrefs *imagePrefs, const QString &filePath,
                     const QString &logPrefix = QString(), const QString &robotName = QString());
  /// Tells the operator: "Saved file <name>" in the status bar (when given),
  /// or a warning box that the file could not be written. A picture that
  /// could not be made is only logged.
  static void report(const Result &result, QStatusBar *statusBar);

  /// The path, ending in ".jpg".
  static QString toJpegPath(const QString &filePath);
  /// The view's rotation to the nearest degree when it is a multiple of 90,
  /// else 0.
  static int toPictureRotation(double degrees);
  /// The map's bounds; in landscape x and y exchanged, each range ascending.
  static OvQ::DoubleRect toPictureRect(const OvQ::DoubleRect &bounds, bool isLandscape);
  /// Pixels for the rectangle at the resolution (world units per pixel,
  /// halves rounded up) plus the margin on each side and one; a resolution
  /// below 1 counts as the default. An empty size when it does not fit.
  static QSize pictureSize(const OvQ::DoubleRect &rect, int resolution, int margin);
  /// Whether a picture of the size is within MAX_PICTURE_PIXELS and each
  /// side within MAX_PICTURE_SIDE_PIXELS; an empty size (one that does not
  /// fit) is not.
  static bool isWithinPixelBudget(const QSize &size);
  /// A pixmap of the size with the default depth; failing that a black and
  /// white one (isBlackAndWhite set); failing that a null one.
  static QPixmap makePixmap(const QSize &size, bool *isBlackAndWhite);
};

#endif // CORVANMAPSCREENSHOT_H
