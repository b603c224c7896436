#ifndef OVQMAPVIEW_H
#define OVQMAPVIEW_H

#include "OvQ.h"
#include "OvQSystemEventFunctorImpl.h"
#include "OvQWMatrix.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

class OvQKeyRepeats;
class OvQMap;
class OvQMapCoordItem;
class OvQMapData;
class OvQMapItem;
class OvQMapRobot;
class OvQMapViewToolTip;
class OvQMapViewUserPrefs;

/// The widget that shows one map: it owns the transform between widget
/// pixels and world coordinates (millimetres, y upward), the zoom, the
/// centre, the rotation (the user's, and optionally the heading of a
/// tracked robot), which layers are shown and selectable, the five line
/// types and the robot it follows. It paints through a back buffer that
/// OvQMapViewPaint.cpp fills.
///
/// The view does not interpret input: every mouse, wheel and key event is
/// re-emitted as a signal with plain arguments (the stored button state bits
/// and key codes of OvQInputCodes.h), and the input handlers connect to those
/// signals. Several views may show one map; each registers itself with it.
/// GUI thread only.
class OvQMapView : public QWidget, public OvQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  /// Line types by index: origin axes, two-colour origin axes, centre cross,
  /// grid, origin axes over the map.
  static const int LINE_TYPE_COUNT = 5;

  /// The map is not owned and may be null; the view makes its preferences on
  /// first use.
  OvQMapView(OvQMap *map, QWidget *parent = nullptr, const char *name = nullptr,
             Qt::WindowFlags flags = Qt::WindowFlags());
  /// prefs are not owned; when given, the view follows their changes.
  OvQMapView(OvQMap *map, OvQMapViewUserPrefs *prefs, QWidget *parent = nullptr,
             const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQMapView() override;

  OvQMapView(const OvQMapView &) = delete;
  OvQMapView &operator=(const OvQMapView &) = delete;

  // ---- virtual operations, in slot order -------------------------------
  virtual void setMap(OvQMap *map);
  virtual OvQMap *map();
  /// The map's map data; null without a map.
  virtual OvQMapData *mapData();
  /// Made on first use (read now as asked, the view its parent).
  virtual OvQMapViewUserPrefs *userPrefs(bool readNow = true);

  virtual OvQMapRobot *trackingRobot();
  virtual bool isDirectional();
  /// The effective rotation in degrees.
  virtual double degreesRotated();
  virtual double userDegreesRotated();
  virtual double directionalDegreesRotated();

  /// Follows the robot (null stops following); when minPixels > 0 the view
  /// zooms in until the robot covers at least that many pixels.
  virtual void setTrackingRobot(OvQMapRobot *robot, int minPixels = 0);

  /// Pixels per world unit.
  virtual double zoom();
  /// The world bounding rectangle of the whole widget.
  virtual OvQ::DoubleRect worldRect();
  /// (0, 0, width, height).
  virtual OvQ::DoubleRect screenRect();
  virtual OvQWMatrix screenToWorldMatrix();

  /// Zoom times factor; the centre moves by (factor - 1) times its distance
  /// from the point.
  virtual void zoomAbout(const OvQ::DoublePoint &point, double factor);
  /// Direction as seen on the screen: 0 right, 1 up, 2 left, 3 down; the
  /// fraction is of the visible world width or height.
  virtual void pan(int direction, double fraction);
  virtual void setCenter(const OvQ::DoublePoint &point);
  /// Centres on the rectangle and zooms so that it fits, times ratio.
  virtual void moveAround(const OvQ::DoubleRect &rect, double ratio);

  virtual bool isLineTypeVisible(int type);
  virtual QColor lineTypeColor(int type);
  virtual int gridSize();
  virtual void setLineTypeVisible(int type, bool isVisible);
  virtual void setLineTypeColor(int type, const QColor &color);
  virtual bool setGridSize(int size);

  virtual bool isFocusFrameShown();
  virtual void setFocusFrameShown(bool isShown);
  virtual bool isFrameShown();
  virtual void setFrameColor(const QColor &color);
  virtual void setFrameShown(bool isShown);

  /// The topmost item within halfBox pixels of the point (only selectable
  /// ones when selectableOnly); also makes it the hover item.
  virtual OvQMapItem *itemAt(const QPoint &point, int halfBox, bool selectableOnly);

  virtual OvQMapItem *focusItem();
  virtual void setFocusItem(OvQMapItem *item);

  virtual void setLayerVisible(int layer, bool isVisible);
  virtual bool isLayerVisible(int layer);
  virtual void setLayerSelectable(int layer, bool isSelectable);
  virtual bool isLayerSelectable(int layer);

  /// 300 x 300.
  virtual QSize preferredSize();
  /// 100 x 100.
  virtual QSize minimumPreferredSize();

  /// Whether the last key event passed on was an automatic repeat (marked,
  /// or known by its timestamp: OvQKeyRepeats, which also holds an unmarked
  /// release back until it is known to be real or a repeat).
  virtual bool isAutoRepeat();

  virtual double minZoom();
  virtual double maxZoom();
  /// Needs mediumResStartZoom > 0 and highResStartZoom above it.
  virtual bool setResolutionZooms(double highResStartZoom, double mediumResStartZoom);
  virtual double highResStartZoom();
  virtual double mediumResStartZoom();

  /// Data coordinates to displayed world coordinates, for the items that
  /// honour it (hasWorldMatrix()); it does not enter the view's transform.
  virtual void setWorldMatrix(const OvQWMatrix &matrix);
  virtual void resetWorldMatrix();
  virtual OvQWMatrix worldMatrix();

public slots:
  /// Follows the tracked robot: jumps to it when it left the visible area,
  /// otherwise closes half of the offset.
  virtual void trackRobot();
  virtual void trackRobotDestroyed();
  virtual void handlePrefsChanged();
  /// Sends the last mouse move again, as if the mouse had moved.
  virtual void resendLastMouseMove();
  virtual void handleLayerAdded(int layer);
  virtual void handleMapDataSet();

public:
  virtual void setZoom(const OvQ::DoublePoint &center, double zoom);
  virtual void computeRotation();
  virtual void updateMatrices();
  virtual void updateScreenRect(const QSize &size);

  virtual void setDirectional(bool isDirectional);
  virtual void setUserDegreesRotated(double degrees);
  virtual void setDirectionalDegreesRotated(double degrees);
  /// Accepted from 1e-7 to 0.1.
  virtual bool setMinZoom(double zoom);
  /// Accepted from 0.1 to 1000.
  virtual bool setMaxZoom(double zoom);

  // ---- non-virtual ------------------------------------------------------
  /// The translation of the zoom matrix.
  OvQ::DoublePoint center() const;
  OvQ::DoublePoint screenToWorld(const OvQ::DoublePoint &point) const;
  OvQ::DoublePoint worldToScreen(const OvQ::DoublePoint &point) const;
  OvQ::DoubleRect screenToWorldRect(const OvQ::DoubleRect &rect) const;
  OvQ::DoubleRect worldToScreenRect(const OvQ::DoubleRect &rect) const;
  bool hasWorldMatrix() const;

  /// The auto-repeat query of the event adapter: isAutoRepeat().
  bool isKeyAutoRepeat() override;
  /// The modifiers of the real press behind the last key event it passed on.
  int keyPressState() override;

signals:
  void trackingRobotChanged();
  void layerVisibleChanged(int layer, bool isVisible);
  void viewChanged(double centerX, double centerY, double zoom);
  void rotationChanged(double degrees);
  void mapSet();
  void mousePressed(QPoint point, int state, int button);
  void mouseReleased(QPoint point, int state, int button);
  void mouseMoved(QPoint point, int state, int button);
  void mouseDoubleClicked(QPoint point, int state, int button);
  void wheeled(QPoint point, int state, int delta);
  void keyPressed(const QString &text, int state, int key);
  void keyReleased(const QString &text, int state, int key);
  void mouseEntered();
  void mouseLeft();
  void shown();
  void focusChanged(bool hasFocus);
  void resized(int width, int height);
  void insufficientResources();

protected:
  /// Calls the base, then turns background erasing off again.
  virtual void setPaletteBackgroundColor(const QColor &color);

  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  // In OvQMapViewPaint.cpp.
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

  OvQMap *myMap; // not owned
  OvQMapViewUserPrefs *myUserPrefs; // owned only when made by the view (its parent)

  /// Pixels to centred pixels with y upward.
  OvQWMatrix myCenteringMatrix;
  /// (1/zoom, 0, 0, 1/zoom, centre x, centre y).
  OvQWMatrix myZoomMatrix;
  OvQWMatrix myWorldMatrix;
  OvQWMatrix myInverseWorldMatrix;
  bool myHasWorldMatrix;
  OvQWMatrix myRotatedZoomMatrix;
  OvQWMatrix myScreenToWorldMatrix;
  OvQWMatrix myWorldToScreenMatrix;

  OvQ::DoubleRect myWorldRect;
  OvQ::DoubleRect myScreenRect;
  /// The widget's size; painting is skipped while it is null.
  QPixmap myBackBuffer;

  bool myIsDirectional;
  bool myLineTypeVisible[LINE_TYPE_COUNT];
  QColor myLineTypeColor[LINE_TYPE_COUNT];
  QColor myFrameColor;
  int myGridSize;

  QPointer<OvQMapItem> myFocusItem;
  QPointer<OvQMapRobot> myTrackingRobot;

  double myMinZoom;
  double myMaxZoom;
  double myHighResStartZoom;
  /// The fixed threshold between detail levels 3 and 2; nothing changes it.
  double myLowResStartZoom;
  double myMediumResStartZoom;

  double myUserDegreesRotated;
  double myDirectionalDegreesRotated;
  double myDegreesRotated;

  bool myIsFocusFrameShown;
  bool myIsFrameShown;
  /// Tells the key events' repeat pairs apart and passes them on (child).
  OvQKeyRepeats *myKeyRepeats;
  bool myIsFirstShown;
  bool myIsWholeViewPainted;

  int myLastHoverX;
  int myLastHoverY;

  std::map<int, bool> myLayerVisibleMap;
  std::map<int, bool> myLayerSelectableMap;

  QPointer<OvQMapCoordItem> myHoverItem;

  QPoint myLastMouseMovePos;
  QPoint myLastMouseMoveGlobalPos;
  Qt::MouseButton myLastMouseMoveButton;
  Qt::MouseButtons myLastMouseMoveButtons;
  Qt::KeyboardModifiers myLastMouseMoveModifiers;

  std::unique_ptr<OvQMapViewToolTip> myToolTip; // owned

public:
  // --- drawing cache ---
  /// Whether the painter is the view's own, painting its back buffer, so
  /// that the map may show layers from the view's pictures.
  bool isPaintingPictures(QPainter *painter) const;
  /// Copies the view's pictures of the layer into the painter's dirty area,
  /// drawing the pictures that are missing; false when the view keeps none.
  bool drawLayerPicture(int layer, QPainter *painter, int detailLevel);
  /// Drops the pictures of the layer (every layer for OvQ::NULL_LAYER_ID)
  /// that show part of the world rect.
  void invalidatePictures(int layer, const OvQ::DoubleRect &worldRect);
  /// Pictures are on from construction; off, every paint draws the items.
  void setPicturesEnabled(bool isEnabled);
  bool isPicturesEnabled() const;
  /// Side of the square pictures, in pixels.
  static constexpr int PICTURE_SIZE = 256;

protected:
  /// Screen-aligned square pictures of one layer at one scale: the world is
  /// drawn with the linear part of the world-to-screen matrix and the
  /// fraction of its translation, so that a pan only moves whole pictures.
  struct LayerPictures
  {
    double m11 = 0;
    double m12 = 0;
    double m21 = 0;
    double m22 = 0;
    double fractionX = 0;
    double fractionY = 0;
    int detailLevel = 0;
    QRgb tileColor = 0;
    QRgb lineColor = 0;
    quint64 generation = 0;
    bool isMade = false;
    /// By column and row of the picture grid; a null image is empty.
    std::map<std::pair<int, int>, QImage> pictures;
  };
  QImage drawPicture(const LayerPictures &pictures, int layer, int column, int row);
  void prunePictures(LayerPictures *pictures, int originX, int originY);

  std::map<int, LayerPictures> myPictures;
  QPainter *myPicturePainter = nullptr; // the back buffer's, while painting
  QRect myPictureDirtyRect;
  bool myIsPicturesEnabled = true;

  // --- build preview ---
  /// While the map builds its tiles: brings the view's image of the points
  /// bucketed so far up to date (drawing only those added since the last
  /// paint at the same transform) and copies it into the painter's dirty
  /// rect; drops the image once no creation runs.
  void paintBuildPreview(QPainter *painter, const QRect &dirty);
  QImage myPreviewImage;
  QTransform myPreviewTransform;
  std::vector<size_t> myPreviewDrawn;
  quint64 myPreviewSerial = 0;
  QRgb myPreviewColor = 0;
  quint32 myPreviewLayers = 0; // bit i: the (FIRST_SCAN_POINTS_LAYER + i) layer shown

private:
  void init(OvQMap *map);
};

#endif // OVQMAPVIEW_H
