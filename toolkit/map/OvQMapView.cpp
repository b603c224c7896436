/*
 * Holds the geometry, layer flags and input handling of a map view widget. Centre and zoom live
 * together in myZoomMatrix: setCenter(), pan(), zoomAbout() and moveAround() end in setZoom(),
 * which stores them, has updateMatrices() rebuild the screen and world mappings, emits
 * viewChanged() and asks for a repaint. Rotation is worked out anew on each rebuild from the
 * user's angle or the tracked robot's heading, plus the map data's default. The matrices also
 * depend on the widget size, so updateScreenRect() has to be followed by updateMatrices(). Item
 * lookup remembers the last pixel until the matrices or the map change.
 */
#include "OvQMapView.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQKeyRepeats.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapRobot.h"
#include "OvQMapViewToolTip.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQRobotData.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// These two bound what setZoom() accepts, in pixels per world unit, and are also the starting
// values of the settable limits.
const double FIXED_MIN_ZOOM = 0.0001;
const double FIXED_MAX_ZOOM = 10.0;
// The ranges for the settable minimum and maximum meet at 0.1, so the minimum cannot exceed the
// maximum, in whatever order the two are set.
const double MIN_ZOOM_LOW = 1e-7;
const double MIN_ZOOM_HIGH = 0.1;
const double MAX_ZOOM_LOW = 0.1;
const double MAX_ZOOM_HIGH = 1000.0;
/// World units within which a tracked robot is close enough to leave the
/// view alone.
const double TRACKING_SLACK = 10.0;
const int TOOL_TIP_ENTER_DELAY_MSECS = 10;
const int TOOL_TIP_LEAVE_DELAY_MSECS = 750;

/// The tool-tip wake-up delay that entering and leaving a map view set.
int ourToolTipWakeUpDelay = TOOL_TIP_LEAVE_DELAY_MSECS;

/// Qt asks the style of the widget under the pointer how long to wait before
/// a tool tip; this one answers with the delay the map views set.
class ToolTipDelayStyle : public QProxyStyle
{
public:
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override
  {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
      return ourToolTipWakeUpDelay;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Without an environment object the answer is false, so signals guarded by this are still sent.
bool isEnvShuttingDown()
{
  OvQEnv *env = OvQEnv::getIt();
  return env != nullptr && env->isShuttingDown();
}

/// Width and height of a rectangle whose edges belong to it.
double rectWidth(const OvQ::DoubleRect &rect)
{
  // Edges 0 and 300 give 301. Equal edges give 1, so dividing by the width of a rectangle with
  // ordered edges cannot divide by zero.
  return rect.right - rect.left + 1;
}

double rectHeight(const OvQ::DoubleRect &rect)
{
  return rect.bottom - rect.top + 1;
}

// Halving the inclusive size puts the centre half a unit past the midpoint of the edges: edges 0
// and 300 give 150.5.
OvQ::DoublePoint rectCenter(const OvQ::DoubleRect &rect)
{
  OvQ::DoublePoint point;
  point.x = rect.left + rectWidth(rect) / 2;
  point.y = rect.top + rectHeight(rect) / 2;
  return point;
}

bool isScanLayer(int layer)
{
  return OvQMap::isScanPointsLayer(layer) || OvQMap::isScanLinesLayer(layer);
}
} // namespace

// ---- construction ---------------------------------------------------------

OvQMapView::OvQMapView(OvQMap *map, QWidget *parent, const char *name, Qt::WindowFlags flags) :
    QWidget(parent, flags),
    OvQSystemEventFunctorImpl(this),
    myUserPrefs(nullptr)
{
  setObjectName(QString::fromLatin1(name));
  init(map);
}

OvQMapView::OvQMapView(OvQMap *map, OvQMapViewUserPrefs *prefs, QWidget *parent, const char *name,
                       Qt::WindowFlags flags) :
    QWidget(parent, flags),
    OvQSystemEventFunctorImpl(this),
    myUserPrefs(prefs)
{
  setObjectName(QString::fromLatin1(name));
  // The order matters: init() sets rotation and zoom limits to their defaults, so the preferences
  // are applied after it. The pointer is stored earlier still, since init() calls setMap(), which
  // asks the preferences about each layer the map already has.
  init(map);
  if (myUserPrefs != nullptr)
  {
    QObject::connect(myUserPrefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
    handlePrefsChanged();
  }
}

void OvQMapView::init(OvQMap *map)
{
  // The back buffer paints every pixel: no erasing on repaint or resize.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);

  // Must be null before the calls below: computeRotation() reads it through mapData(), and
  // setMap() would otherwise try to detach from it.
  myMap = nullptr;
  myHasWorldMatrix = false;
  myIsDirectional = false;
  for (int type = 0; type < LINE_TYPE_COUNT; type++)
  {
    myLineTypeVisible[type] = false;
    myLineTypeColor[type] = QColor(Qt::lightGray);
  }
  myFrameColor = QColor(Qt::lightGray);
  myGridSize = 1000;
  myMinZoom = FIXED_MIN_ZOOM;
  myMaxZoom = FIXED_MAX_ZOOM;
  myHighResStartZoom = 0.06;
  myLowResStartZoom = 0.06;
  myMediumResStartZoom = 0.008;
  myUserDegreesRotated = 0.0;
  myDirectionalDegreesRotated = 0.0;
  myDegreesRotated = 0.0;
  myIsFocusFrameShown = true;
  myIsFrameShown = false;
  myKeyRepeats = new OvQKeyRepeats(this);
  QObject::connect(myKeyRepeats, &OvQKeyRepeats::keyPressed, this, &OvQMapView::keyPressed);
  QObject::connect(myKeyRepeats, &OvQKeyRepeats::keyReleased, this, &OvQMapView::keyReleased);
  myIsFirstShown = false;
  myIsWholeViewPainted = false;
  myLastHoverX = -1;
  myLastHoverY = -1;
  myLastMouseMoveButton = Qt::NoButton;
  myLastMouseMoveButtons = Qt::NoButton;
  myLastMouseMoveModifiers = Qt::NoModifier;

  setFocusPolicy(Qt::WheelFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  // Without tracking Qt delivers moves only while a button is held, and hovering would find no
  // items.
  setMouseTracking(true);

  QStyle *toolTipStyle = new ToolTipDelayStyle();
  // QWidget::setStyle() does not take ownership, so the view becomes the parent and the style is
  // deleted with it.
  toolTipStyle->setParent(this);
  setStyle(toolTipStyle);

  // The screen rectangle and centering matrix come first, because updateMatrices() derives the
  // world rectangle from them.
  updateScreenRect(size());
  myZoomMatrix = OvQWMatrix();
  updateMatrices();
  setMap(map);
  myToolTip = std::make_unique<OvQMapViewToolTip>(this);
}

OvQMapView::~OvQMapView()
{
  // The map must drop its reference before the view goes, or it would be left with a dangling
  // pointer.
  if (myMap != nullptr)
    myMap->removeView(this);
  myToolTip.reset();
}

// ---- map and preferences --------------------------------------------------

void OvQMapView::setMap(OvQMap *map)
{
  // The remembered pixel and item belong to the previous map, so both are forgotten before
  // anything else happens.
  myLastHoverX = -1;
  myLastHoverY = -1;
  myHoverItem = nullptr;
  if (myMap != nullptr)
  {
    myMap->removeView(this);
    QObject::disconnect(myMap, nullptr, this, nullptr);
    // Layer settings go with the old map. Those made while no map was set are kept and apply to
    // the first one.
    myLayerVisibleMap.clear();
    myLayerSelectableMap.clear();
  }
  myMap = map;
  myPictures.clear();
  updateMatrices();
  if (myMap != nullptr)
  {
    myMap->addView(this);
    QObject::connect(myMap, SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()));
    QObject::connect(myMap, SIGNAL(layerAdded(int)), this, SLOT(handleLayerAdded(int)));
    // The signal connected above reports later additions, so the layers already present are passed
    // through the same slot by hand.
    const QList<int> layers = myMap->layerList();
    for (int layer : layers)
      handleLayerAdded(layer);
  }
  if (!isEnvShuttingDown())
    emit mapSet();
}

OvQMap *OvQMapView::map()
{
  return myMap;
}

OvQMapData *OvQMapView::mapData()
{
  if (myMap == nullptr)
    return nullptr;
  return myMap->mapData();
}

OvQMapViewUserPrefs *OvQMapView::userPrefs(bool readNow)
{
  if (myUserPrefs == nullptr)
  {
    // Preferences are created on first demand. The member is assigned before handlePrefsChanged()
    // runs, since that slot refuses to work on a null pointer.
    myUserPrefs = new OvQMapViewUserPrefs(QString(), readNow, this);
    QObject::connect(myUserPrefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
    handlePrefsChanged();
  }
  return myUserPrefs;
}

// Each value is compared with the view's own first, so a change of one preference does not trigger
// the matrix rebuilds and signals of the others.
void OvQMapView::handlePrefsChanged()
{
  if (!OVQ_ASSERT(myUserPrefs != NULL))
    return;
  bool isRotationChanged = false;
  if (myUserPrefs->isDirectional() != myIsDirectional)
  {
    setDirectional(myUserPrefs->isDirectional());
    isRotationChanged = true;
  }
  if (myUserPrefs->getUserDegreesRotated() != myUserDegreesRotated)
  {
    setUserDegreesRotated(myUserPrefs->getUserDegreesRotated());
    isRotationChanged = true;
  }
  if (myUserPrefs->getDirectionalDegreesRotated() != myDirectionalDegreesRotated)
  {
    setDirectionalDegreesRotated(myUserPrefs->getDirectionalDegreesRotated());
    isRotationChanged = true;
  }
  if (myUserPrefs->getMinZoom() != myMinZoom)
    setMinZoom(myUserPrefs->getMinZoom());
  if (myUserPrefs->getMaxZoom() != myMaxZoom)
    setMaxZoom(myUserPrefs->getMaxZoom());
  if (isRotationChanged)
    updateMatrices();
}

void OvQMapView::handleLayerAdded(int layer)
{
  if (!OVQ_ASSERT(myMap != NULL))
    return;
  // An existing entry wins over the preference, so a visibility set before the layer was added
  // survives.
  if (myLayerVisibleMap.find(layer) == myLayerVisibleMap.end())
    myLayerVisibleMap[layer] = userPrefs(true)->isShowMapLayer(layer);
  if (myLayerSelectableMap.find(layer) == myLayerSelectableMap.end())
    myLayerSelectableMap[layer] = true;
}

// New map data can bring another default rotation, which computeRotation() adds to the angle.
void OvQMapView::handleMapDataSet()
{
  updateMatrices();
}

// ---- getters ----------------------------------------------------------------

OvQMapRobot *OvQMapView::trackingRobot()
{
  return myTrackingRobot;
}

bool OvQMapView::isDirectional()
{
  return myIsDirectional;
}

double OvQMapView::degreesRotated()
{
  return myDegreesRotated;
}

double OvQMapView::userDegreesRotated()
{
  return myUserDegreesRotated;
}

double OvQMapView::directionalDegreesRotated()
{
  return myDirectionalDegreesRotated;
}

double OvQMapView::zoom()
{
  // The matrix holds world units per pixel, the inverse of the zoom: at zoom 0.05 a pixel covers
  // 20 units.
  return 1.0 / myZoomMatrix.m11();
}

OvQ::DoubleRect OvQMapView::worldRect()
{
  return myWorldRect;
}

OvQ::DoubleRect OvQMapView::screenRect()
{
  return myScreenRect;
}

OvQWMatrix OvQMapView::screenToWorldMatrix()
{
  return myScreenToWorldMatrix;
}

OvQ::DoublePoint OvQMapView::center() const
{
  OvQ::DoublePoint point;
  point.x = myZoomMatrix.dx();
  point.y = myZoomMatrix.dy();
  return point;
}

// ---- tracking -------------------------------------------------------------

void OvQMapView::setTrackingRobot(OvQMapRobot *robot, int minPixels)
{
  if (robot == myTrackingRobot)
    return;
  if (myTrackingRobot != nullptr)
    QObject::disconnect(myTrackingRobot, nullptr, this, nullptr);
  myTrackingRobot = robot;
  if (robot != nullptr)
  {
    QObject::connect(robot, SIGNAL(positionChanged()), this, SLOT(trackRobot()));
    QObject::connect(robot, SIGNAL(destroyed()), this, SLOT(trackRobotDestroyed()));
    // The factor only ever enlarges. A robot 700 units long at zoom 0.02 covers 14 pixels, so
    // minPixels of 28 gives a factor of 2; zero or a negative minPixels leaves the zoom alone.
    double factor = 1.0;
    if (minPixels > 0)
    {
      const double pixels = std::max(robot->robotWidth(), robot->robotLength()) * zoom();
      if (minPixels > pixels)
        factor = minPixels / pixels;
    }
    // Centring comes first so that zooming about the centre afterwards keeps the robot in the
    // middle.
    setCenter(robot->position());
    if (factor != 1.0)
      zoomAbout(center(), factor);
  }
  // Needed when tracking ends, as no setZoom() ran in that case and a directional view has to fall
  // back to the user's rotation.
  updateMatrices();
  emit trackingRobotChanged();
}

void OvQMapView::trackRobot()
{
  if (myTrackingRobot == nullptr)
    return;
  OvQRobotData *robotData = myTrackingRobot->robotData();
  if (robotData == nullptr || !robotData->isInitialized())
    return;
  const OvQ::DoublePoint robotCenter = rectCenter(myTrackingRobot->boundingRect());
  // A robot that has left the world rectangle is centred in one jump; one still inside is
  // approached by halves below.
  if (!OvQ::contains(myWorldRect, robotCenter))
  {
    setCenter(robotCenter);
    return;
  }
  const OvQ::DoublePoint viewCenter = center();
  const double dx = viewCenter.x - robotCenter.x;
  const double dy = viewCenter.y - robotCenter.y;
  // With the view at 1000 and the robot at 1040, successive calls move the centre to 1020 and
  // 1030, then stop because 10 is within the slack. A directional view moves on every call, since
  // setCenter() also picks up the new heading.
  if (myIsDirectional || std::fabs(dx) > TRACKING_SLACK || std::fabs(dy) > TRACKING_SLACK)
  {
    OvQ::DoublePoint halfway;
    halfway.x = viewCenter.x - dx / 2;
    halfway.y = viewCenter.y - dy / 2;
    setCenter(halfway);
  }
}

void OvQMapView::trackRobotDestroyed()
{
  if (!isEnvShuttingDown())
    emit trackingRobotChanged();
}

// ---- zoom, centre and rotation -----------------------------------------------

void OvQMapView::zoomAbout(const OvQ::DoublePoint &point, double scale)
{
  if (!OVQ_ASSERT(scale > 0))
    return;
  // The centre shifts by (scale - 1) times its distance to the point: scale 1 leaves it in place,
  // scale 2 brings the point to the centre. If setZoom() refuses the resulting zoom, the centre
  // stays unchanged too.
  const OvQ::DoublePoint oldCenter = center();
  OvQ::DoublePoint newCenter;
  newCenter.x = oldCenter.x + (scale - 1) * (point.x - oldCenter.x);
  newCenter.y = oldCenter.y + (scale - 1) * (point.y - oldCenter.y);
  setZoom(newCenter, zoom() * scale);
}

void OvQMapView::pan(int direction, double fraction)
{
  // The direction counts quarter turns on the screen: at rotation 0 it means right, up, left, down
  // for 0 to 3. Adding the view's whole quarters turns it into a world axis: at 90 degrees,
  // direction 0 gives 0 + 450 / 90 = 5, and 5 % 4 = 1, so right on the screen is world y upwards.
  const int quarterTurns = direction + (static_cast<int>(myDegreesRotated) + 360) / 90;
  const int screenDirection = quarterTurns % 4;
  double dx = 0;
  double dy = 0;
  switch (screenDirection)
  {
  case 0:
    dx = rectWidth(myWorldRect) * fraction;
    break;
  case 1:
    dy = rectHeight(myWorldRect) * fraction;
    break;
  case 2:
    dx = -rectWidth(myWorldRect) * fraction;
    break;
  case 3:
    dy = -rectHeight(myWorldRect) * fraction;
    break;
  default:
    break;
  }
  OvQ::DoublePoint newCenter = center();
  newCenter.x += dx;
  newCenter.y += dy;
  setCenter(newCenter);
}

void OvQMapView::setCenter(const OvQ::DoublePoint &point)
{
  setZoom(point, zoom());
}

void OvQMapView::moveAround(const OvQ::DoubleRect &rect, double ratio)
{
  if (!OVQ_ASSERT(ratio > 0))
    return;
  // Tested on the edges, because the inclusive size helpers would report 1 for an empty rectangle
  // and lead to a huge zoom.
  if (rect.left == rect.right || rect.top == rect.bottom)
  {
    qDebug("OvQMapView::moveAround() cannot move around an empty rect");
    return;
  }
  double zoomX = rectWidth(myScreenRect) / rectWidth(rect);
  double zoomY = rectHeight(myScreenRect) / rectHeight(rect);
  // In the second and fourth quarter the rectangle lies on its side on the screen, so its width
  // has to fit the view's height. Angles are cut down to whole quarters: 135 degrees counts as
  // quarter 1.
  const int quarter = ((static_cast<int>(myDegreesRotated) + 360) % 360) / 90;
  if (quarter == 1 || quarter == 3)
  {
    zoomX = rectWidth(myScreenRect) / rectHeight(rect);
    zoomY = rectHeight(myScreenRect) / rectWidth(rect);
  }
  // The smaller zoom makes both sides fit: with 0.1 for the width and 0.2 for the height, 0.1 is
  // used. A ratio below 1 leaves a margin.
  setZoom(rectCenter(rect), std::min(zoomX, zoomY) * ratio);
}

// The single place where centre and zoom are stored. A zoom outside the fixed limits is dropped
// rather than clamped, and the new centre is dropped with it.
void OvQMapView::setZoom(const OvQ::DoublePoint &center, double newZoom)
{
  if (!OVQ_ASSERT(newZoom > 0))
    return;
  if (newZoom < FIXED_MIN_ZOOM || newZoom > FIXED_MAX_ZOOM)
    return;
  myZoomMatrix.setMatrix(1 / newZoom, 0, 0, 1 / newZoom, center.x, center.y);
  // The matrices are rebuilt before the signal, so receivers can already map points with the new
  // view.
  updateMatrices();
  emit viewChanged(center.x, center.y, zoom());
  update();
}

void OvQMapView::computeRotation()
{
  double degrees = myUserDegreesRotated;
  if (myIsDirectional && myTrackingRobot != nullptr)
  {
    OvQRobotData *robotData = myTrackingRobot->robotData();
    if (robotData != nullptr && robotData->isInitialized())
    {
      // Turns the map so that the robot faces up the screen, replacing the user's angle. With no
      // extra angle, heading 90 gives 360 % 360 = 0, no turn, and heading 0 gives 270. Both angles
      // are cut to whole degrees for the integer remainder.
      degrees = (static_cast<int>(myTrackingRobot->heading()) +
                 static_cast<int>(myDirectionalDegreesRotated) + 270) %
                360;
    }
  }
  OvQMapData *data = mapData();
  if (data != nullptr)
    degrees += data->defaultRotation();
  // The default rotation can push the sum past a full turn: 270 + 180 = 450 becomes 90.
  while (degrees >= 360)
    degrees -= 360;
  myDegreesRotated = degrees;
}

void OvQMapView::updateMatrices()
{
  const double oldDegrees = myDegreesRotated;
  computeRotation();
  if (myDegreesRotated == 0)
  {
    myScreenToWorldMatrix = OvQWMatrix(myCenteringMatrix * myZoomMatrix);
  }
  else
  {
    // Only the scaling part is combined with the rotation; the translation is put back unrotated
    // below. The centering matrix has already moved the view's middle to the origin, so the map
    // turns about the view's centre and the centre keeps its world position.
    const QTransform linear(myZoomMatrix.m11(), myZoomMatrix.m12(), myZoomMatrix.m21(),
                            myZoomMatrix.m22(), 0, 0);
    QTransform rotation;
    rotation.rotate(myDegreesRotated);
    const QTransform rotated = rotation * linear;
    myRotatedZoomMatrix.setMatrix(rotated.m11(), rotated.m12(), rotated.m21(), rotated.m22(),
                                  myZoomMatrix.dx(), myZoomMatrix.dy());
    myScreenToWorldMatrix = OvQWMatrix(myCenteringMatrix * myRotatedZoomMatrix);
  }
  myWorldToScreenMatrix = myScreenToWorldMatrix.invert();
  myWorldRect = myScreenToWorldMatrix.mapRect(myScreenRect);
  // The same pixel now shows another part of the world, so the next itemAt() has to search again.
  myLastHoverX = -1;
  myLastHoverY = -1;
  if (myDegreesRotated != oldDegrees)
    emit rotationChanged(myDegreesRotated);
}

// Sets only what depends on the size; the caller must run updateMatrices() afterwards to bring the
// world mappings in line.
void OvQMapView::updateScreenRect(const QSize &size)
{
  const int width = size.width();
  const int height = size.height();
  myBackBuffer = QPixmap(std::max(width, 0), std::max(height, 0));
  // A pixmap of zero width or height is null as well, so only a null one with a real size means
  // that the allocation failed.
  if (myBackBuffer.isNull() && width >= 1 && height >= 1)
  {
    qDebug("OvQMapView::updateScreenRect() not enough memory to complete the operation.");
    emit insufficientResources();
  }
  // Moves the view's middle to the origin and flips y, as world y grows upwards: in a view of 300
  // by 200, pixel (0, 0) becomes (-150, 100).
  myCenteringMatrix.setMatrix(1, 0, 0, 1, (-width) / 2, height / 2);
  myCenteringMatrix.scale(1, -1);
  myScreenRect.left = 0;
  myScreenRect.top = 0;
  myScreenRect.right = width;
  myScreenRect.bottom = height;
}

// Rebuilds the matrices without a repaint or viewChanged(), unlike the two angle setters below.
void OvQMapView::setDirectional(bool isDirectional)
{
  if (isDirectional == myIsDirectional)
    return;
  myIsDirectional = isDirectional;
  updateMatrices();
}

void OvQMapView::setUserDegreesRotated(double degrees)
{
  if (!OVQ_ASSERT(degrees >= 0))
    return;
  if (degrees == myUserDegreesRotated)
    return;
  myUserDegreesRotated = degrees;
  // Setting the same centre and zoom again is how the new angle reaches the matrices, the
  // viewChanged() receivers and the screen.
  setZoom(center(), zoom());
}

void OvQMapView::setDirectionalDegreesRotated(double degrees)
{
  if (!OVQ_ASSERT(degrees >= 0))
    return;
  if (degrees == myDirectionalDegreesRotated)
    return;
  myDirectionalDegreesRotated = degrees;
  setZoom(center(), zoom());
}

bool OvQMapView::setMinZoom(double zoom)
{
  // The negated form also refuses NaN, for which both comparisons are false. A refusal keeps the
  // old limit, and the current zoom is not touched either way.
  if (!(zoom >= MIN_ZOOM_LOW && zoom <= MIN_ZOOM_HIGH))
  {
    qDebug("OvQMapView::setMinZoom(%g) refused: outside %g to %g", zoom, MIN_ZOOM_LOW,
           MIN_ZOOM_HIGH);
    return false;
  }
  myMinZoom = zoom;
  return true;
}

bool OvQMapView::setMaxZoom(double zoom)
{
  if (!(zoom >= MAX_ZOOM_LOW && zoom <= MAX_ZOOM_HIGH))
  {
    qDebug("OvQMapView::setMaxZoom(%g) refused: outside %g to %g", zoom, MAX_ZOOM_LOW,
           MAX_ZOOM_HIGH);
    return false;
  }
  myMaxZoom = zoom;
  return true;
}

double OvQMapView::minZoom()
{
  return myMinZoom;
}

double OvQMapView::maxZoom()
{
  return myMaxZoom;
}

bool OvQMapView::setResolutionZooms(double highResStartZoom, double mediumResStartZoom)
{
  if (!OVQ_ASSERT(mediumResStartZoom > 0))
    return false;
  // Both thresholds are checked before either is stored, so a refused call leaves the previous
  // pair intact.
  if (!OVQ_ASSERT(highResStartZoom > mediumResStartZoom))
    return false;
  myHighResStartZoom = highResStartZoom;
  myMediumResStartZoom = mediumResStartZoom;
  return true;
}

double OvQMapView::highResStartZoom()
{
  return myHighResStartZoom;
}

double OvQMapView::mediumResStartZoom()
{
  return myMediumResStartZoom;
}

// ---- world matrix and point mapping --------------------------------------------

void OvQMapView::setWorldMatrix(const OvQWMatrix &matrix)
{
  // This extra transform lies between the callers' coordinates and those of worldRect() and
  // center(), which do not include it. Its inverse is kept so that mapping a point does not invert
  // the matrix each time.
  myWorldMatrix = matrix;
  myInverseWorldMatrix = matrix.invert();
  myHasWorldMatrix = true;
}

void OvQMapView::resetWorldMatrix()
{
  // The mapping functions apply both matrices without looking at myHasWorldMatrix, so clearing the
  // flag alone would not be enough.
  myWorldMatrix = OvQWMatrix();
  myInverseWorldMatrix = OvQWMatrix();
  myHasWorldMatrix = false;
}

OvQWMatrix OvQMapView::worldMatrix()
{
  return myWorldMatrix;
}

bool OvQMapView::hasWorldMatrix() const
{
  return myHasWorldMatrix;
}

// Undoes worldToScreen() step by step, so the order is reversed: first the view's own matrix, then
// the inverse world matrix.
OvQ::DoublePoint OvQMapView::screenToWorld(const OvQ::DoublePoint &point) const
{
  return myInverseWorldMatrix.map(myScreenToWorldMatrix.map(point));
}

OvQ::DoublePoint OvQMapView::worldToScreen(const OvQ::DoublePoint &point) const
{
  return myWorldToScreenMatrix.map(myWorldMatrix.map(point));
}

OvQ::DoubleRect OvQMapView::screenToWorldRect(const OvQ::DoubleRect &rect) const
{
  return myInverseWorldMatrix.mapRect(myScreenToWorldMatrix.mapRect(rect));
}

OvQ::DoubleRect OvQMapView::worldToScreenRect(const OvQ::DoubleRect &rect) const
{
  return myWorldToScreenMatrix.mapRect(myWorldMatrix.mapRect(rect));
}

// ---- line types and frames --------------------------------------------------

bool OvQMapView::isLineTypeVisible(int type)
{
  // The type indexes a fixed array, so the accessors for line types check the range and fall back
  // to a harmless answer or do nothing.
  if (!OVQ_ASSERT((type >=0) && (type < LINE_TYPE_COUNT)))
    return false;
  return myLineTypeVisible[type];
}

QColor OvQMapView::lineTypeColor(int type)
{
  if (!OVQ_ASSERT((type >=0) && (type < LINE_TYPE_COUNT)))
    return QColor(Qt::gray);
  return myLineTypeColor[type];
}

int OvQMapView::gridSize()
{
  return myGridSize;
}

void OvQMapView::setLineTypeVisible(int type, bool isVisible)
{
  if (!OVQ_ASSERT((type >=0) && (type < LINE_TYPE_COUNT)))
    return;
  myLineTypeVisible[type] = isVisible;
}

void OvQMapView::setLineTypeColor(int type, const QColor &color)
{
  if (!OVQ_ASSERT((type >=0) && (type < LINE_TYPE_COUNT)))
    return;
  myLineTypeColor[type] = color;
}

bool OvQMapView::setGridSize(int s)
{
  if (!OVQ_ASSERT(s > 0))
    return false;
  myGridSize = s;
  return true;
}

bool OvQMapView::isFocusFrameShown()
{
  return myIsFocusFrameShown;
}

void OvQMapView::setFocusFrameShown(bool isShown)
{
  myIsFocusFrameShown = isShown;
}

bool OvQMapView::isFrameShown()
{
  return myIsFrameShown;
}

void OvQMapView::setFrameColor(const QColor &color)
{
  myFrameColor = color;
}

void OvQMapView::setFrameShown(bool isShown)
{
  myIsFrameShown = isShown;
}

// ---- items under the mouse ------------------------------------------------------

OvQMapItem *OvQMapView::itemAt(const QPoint &point, int halfBox, bool selectableOnly)
{
  // A pointer resting on one pixel gets the last result without another search of the map.
  // setMap() and updateMatrices() set the remembered position to -1 to force a new search.
  if (point.x() == myLastHoverX && point.y() == myLastHoverY)
    return myHoverItem.data();
  myLastHoverX = point.x();
  myLastHoverY = point.y();
  if (myMap == nullptr)
    return nullptr;
  OvQ::DoubleRect box;
  // The search box is in pixels and is mapped to world units afterwards, so the catch range feels
  // the same at every zoom: halfBox 2 around x 100 covers 98 to 102.
  box.left = point.x() - halfBox;
  box.top = point.y() - halfBox;
  box.right = point.x() + halfBox;
  box.bottom = point.y() + halfBox;
  OvQMapItem *item =
      myMap->findTopmostItem(this, screenToWorldRect(box), selectableOnly, false);
  if (item != static_cast<OvQMapItem *>(myHoverItem.data()))
  {
    // A tip still showing describes the item the pointer has just left.
    QToolTip::hideText();
    myHoverItem = qobject_cast<OvQMapCoordItem *>(item);
  }
  return item;
}

OvQMapItem *OvQMapView::focusItem()
{
  return myFocusItem;
}

void OvQMapView::setFocusItem(OvQMapItem *item)
{
  if (item == myFocusItem)
    return;
  if (myFocusItem != nullptr)
  {
    myFocusItem->setHighlighted(false);
    myFocusItem->update();
  }
  myFocusItem = item;
  // Without keyboard focus the item is only remembered; focusInEvent() highlights it later.
  if (item != nullptr && hasFocus())
  {
    item->setHighlighted(true);
    item->update();
  }
}

// ---- layers -----------------------------------------------------------------

void OvQMapView::setLayerVisible(int layer, bool isVisible)
{
  if (!OVQ_ASSERT(layer > OvQ::NULL_LAYER_ID))
    return;
  // Asked before the entry is overwritten. For a layer without an entry this reads the preference,
  // so the signal is sent only when the effective visibility changes.
  const bool wasVisible = isLayerVisible(layer);
  myLayerVisibleMap[layer] = isVisible;
  if (wasVisible != isVisible)
  {
    if (isScanLayer(layer))
      qDebug("OvQMapView::setLayerVisible(%i) = %i", layer, static_cast<int>(isVisible));
    emit layerVisibleChanged(layer, isVisible);
  }
}

bool OvQMapView::isLayerVisible(int layer)
{
  const auto found = myLayerVisibleMap.find(layer);
  if (found != myLayerVisibleMap.end())
    return found->second;
  const bool isVisible = userPrefs(true)->isShowMapLayer(layer);
  // Storing the answer fixes it for this view: a later change of the preference no longer affects
  // the layer until setMap() clears the entries.
  myLayerVisibleMap[layer] = isVisible;
  return isVisible;
}

void OvQMapView::setLayerSelectable(int layer, bool isSelectable)
{
  if (!OVQ_ASSERT(layer > OvQ::NULL_LAYER_ID))
    return;
  myLayerSelectableMap[layer] = isSelectable;
}

bool OvQMapView::isLayerSelectable(int layer)
{
  const auto found = myLayerSelectableMap.find(layer);
  if (found != myLayerSelectableMap.end())
    return found->second;
  return true;
}

QSize OvQMapView::preferredSize()
{
  return QSize(300, 300);
}

QSize OvQMapView::minimumPreferredSize()
{
  return QSize(100, 100);
}

bool OvQMapView::isAutoRepeat()
{
  return myKeyRepeats->isAutoRepeat();
}

bool OvQMapView::isKeyAutoRepeat()
{
  return isAutoRepeat();
}

int OvQMapView::keyPressState()
{
  return myKeyRepeats->pressState();
}

// ---- input --------------------------------------------------------------------

void OvQMapView::setPaletteBackgroundColor(const QColor &color)
{
  QPalette pal = palette();
  pal.setColor(backgroundRole(), color);
  setPalette(pal);
  // Repeats the settings made in init(), so that Qt does not erase the widget with the new colour
  // before painting.
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

void OvQMapView::mousePressEvent(QMouseEvent *event)
{
  QWidget::mousePressEvent(event);
  emit mousePressed(event->position().toPoint(), OvQInputCodes::mouseState(event),
                    OvQInputCodes::mouseButton(event));
}

void OvQMapView::mouseReleaseEvent(QMouseEvent *event)
{
  QWidget::mouseReleaseEvent(event);
  emit mouseReleased(event->position().toPoint(), OvQInputCodes::mouseState(event),
                     OvQInputCodes::mouseButton(event));
}

void OvQMapView::mouseDoubleClickEvent(QMouseEvent *event)
{
  QWidget::mouseDoubleClickEvent(event);
  emit mouseDoubleClicked(event->position().toPoint(), OvQInputCodes::mouseState(event),
                          OvQInputCodes::mouseButton(event));
}

void OvQMapView::mouseMoveEvent(QMouseEvent *event)
{
  QWidget::mouseMoveEvent(event);
  const QPoint pos = event->position().toPoint();
  // The event does not outlive this call, so its parts are copied for resendLastMouseMove().
  myLastMouseMovePos = pos;
  myLastMouseMoveGlobalPos = event->globalPosition().toPoint();
  myLastMouseMoveButton = event->button();
  myLastMouseMoveButtons = event->buttons();
  myLastMouseMoveModifiers = event->modifiers();
  // Runs before the signal so that receivers find the hover item already matching the new
  // position.
  itemAt(pos, 2, true);
  emit mouseMoved(pos, OvQInputCodes::mouseState(event), OvQInputCodes::mouseButton(event));
}

void OvQMapView::wheelEvent(QWheelEvent *event)
{
  QWidget::wheelEvent(event);
  emit wheeled(event->position().toPoint(), OvQInputCodes::wheelState(event),
               OvQInputCodes::wheelDelta(event));
}

void OvQMapView::keyPressEvent(QKeyEvent *event)
{
  QWidget::keyPressEvent(event);
  // The signals for keys come from the repeat helper, whose own signals init() connects to this
  // view's, not directly from here.
  myKeyRepeats->press(event);
}

void OvQMapView::keyReleaseEvent(QKeyEvent *event)
{
  QWidget::keyReleaseEvent(event);
  myKeyRepeats->release(event);
}

void OvQMapView::focusInEvent(QFocusEvent *event)
{
  QWidget::focusInEvent(event);
  if (myFocusItem != nullptr)
    myFocusItem->setHighlighted(true);
  emit focusChanged(true);
}

void OvQMapView::focusOutEvent(QFocusEvent *event)
{
  QWidget::focusOutEvent(event);
  if (myFocusItem != nullptr)
    myFocusItem->setHighlighted(false);
  emit focusChanged(false);
}

void OvQMapView::enterEvent(QEnterEvent *event)
{
  QWidget::enterEvent(event);
  // The delay is shared by all map views, so a tip appears almost at once over a map; leaveEvent()
  // restores the longer one.
  ourToolTipWakeUpDelay = TOOL_TIP_ENTER_DELAY_MSECS;
  emit mouseEntered();
}

void OvQMapView::leaveEvent(QEvent *event)
{
  QWidget::leaveEvent(event);
  ourToolTipWakeUpDelay = TOOL_TIP_LEAVE_DELAY_MSECS;
  emit mouseLeft();
}

// Replays the last move for a pointer that stayed still while the map moved beneath it.
// sendEvent() delivers at once and takes no ownership, so an event on the stack will do.
void OvQMapView::resendLastMouseMove()
{
  QMouseEvent event(QEvent::MouseMove, QPointF(myLastMouseMovePos),
                    QPointF(myLastMouseMoveGlobalPos), myLastMouseMoveButton,
                    myLastMouseMoveButtons, myLastMouseMoveModifiers);
  QApplication::sendEvent(this, &event);
}
