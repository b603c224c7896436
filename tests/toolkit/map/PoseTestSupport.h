#ifndef TOLVANE_TESTS_POSETESTSUPPORT_H
#define TOLVANE_TESTS_POSETESTSUPPORT_H

// Helpers for the tests of the pose items (the pose, the goal, the pose
// shapes and the text label): a probe that reads a pose's fields, pose data
// made ready to draw, a view with a known zoom and size, and painting of an
// item on a recording painter with the view's transformation.

#include "OvQ.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPose.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"

#include "RecordingPainter.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QSize>
#include <QString>

#include <memory>

/// A pose item of class T with its fields in reach. It only reads them; the
/// behaviour is T's.
template <class T>
class PoseProbe : public T
{
public:
  using T::T;

  const OvQ::DoublePoint &position() const { return this->myPosition; }
  bool hasHeading() const { return this->myHasHeading; }
  double heading() const { return this->myHeading; }
  const QColor &secondaryColor() const { return this->mySecondaryColor; }
  const QColor &tertiaryColor() const { return this->myTertiaryColor; }
  int brushStyle() const { return this->myBrushStyle; }
  int size() const { return this->mySize; }
  int minHeadingPixels() const { return this->myMinHeadingPixels; }
  int minLabelPixels() const { return this->myMinLabelPixels; }
  const QString &label() const { return this->myLabel; }
  const OvQ::DoubleRect &shapeRect() const { return this->myShapeRect; }
  const OvQ::DoubleRect &labelRect() const { return this->myLabelRect; }
  const OvQ::DoubleRect &screenLabelRect() const { return this->myScreenLabelRect; }
  bool isLabelInScreenCoords() const { return this->myIsLabelInScreenCoords; }
  const OvQ::DoubleRect &markerRect() const { return this->myMarkerRect; }
  const QColor &labelColor() const { return this->myLabelColor; }
  bool isFontScaled() const { return this->myIsFontScaled; }
};

/// Pose data named name at (x, y), with the heading th when hasHeading,
/// initialized and current. The caller deletes it.
inline OvQPoseData *makeDrawnPose(int x, int y, const QString &name = QString(),
                                  bool hasHeading = false, double th = 0)
{
  auto *pose = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL);
  if (!name.isNull())
    pose->setName(name);
  pose->setPose(x, y, th);
  pose->setHasHeading(hasHeading);
  pose->setInitialized(true);
  return pose;
}

/// Item preferences with the three colours, the dimension (0: none, the item
/// keeps its size) and a fixed font, never saved.
inline std::unique_ptr<OvQMapItemUserPrefs>
makePosePrefs(const QColor &color, const QColor &secondary, const QColor &tertiary,
              int dimension = 0, const QFont &font = QFont(QStringLiteral("DejaVu Sans"), 10))
{
  const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {color, secondary, tertiary};
  auto prefs =
      std::make_unique<OvQMapItemUserPrefs>(QStringLiteral("PoseTest"), colors, dimension, false);
  prefs->setFont(font, false, false);
  return prefs;
}

/// A view of size pixels (not shown) on no map, centred on center at zoom
/// pixels per world unit, turned by degrees, on a white background.
inline std::unique_ptr<OvQMapView> makePoseView(double zoom,
                                                const OvQ::DoublePoint &center = {},
                                                const QSize &size = QSize(400, 300),
                                                double degrees = 0)
{
  auto view = std::make_unique<OvQMapView>(nullptr);
  QPalette palette = view->palette();
  palette.setColor(view->backgroundRole(), Qt::white);
  view->setPalette(palette);
  view->resize(size);
  view->updateScreenRect(size);
  view->setUserDegreesRotated(degrees);
  view->setZoom(center, zoom);
  return view;
}

/// The painter transformation with which the view paints the map.
inline QTransform worldToScreenTransform(OvQMapView *view)
{
  return view->screenToWorldMatrix().invert();
}

/// Paints the item as the map does (paint() with the view's whole world
/// rectangle) on the device, with the view's transformation.
inline void paintPose(OvQMapItem *item, OvQMapView *view, RecordingPaintDevice *device,
                      int detailLevel = 1)
{
  QPainter painter(device);
  painter.setWorldTransform(worldToScreenTransform(view), false);
  item->paint(view, view->worldRect(), &painter, detailLevel);
}

/// Calls drawShape() of the item on the device with no transformation.
inline void drawPoseShape(OvQMapCoordItem *item, RecordingPaintDevice *device,
                          const OvQ::DoublePoint &point, double size, int pixelSize)
{
  QPainter painter(device);
  item->drawShape(point, size, pixelSize, &painter, 1);
}

inline OvQ::DoubleRect doubleRect(double x1, double y1, double x2, double y2)
{
  OvQ::DoubleRect rect;
  rect.left = x1;
  rect.top = y1;
  rect.right = x2;
  rect.bottom = y2;
  return rect;
}

#endif // TOLVANE_TESTS_POSETESTSUPPORT_H
