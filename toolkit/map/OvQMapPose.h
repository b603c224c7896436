#ifndef OVQMAPPOSE_H
#define OVQMAPPOSE_H

#include "OvQMapCoordItem.h"

#include <QColor>
#include <QFont>
#include <QString>

class OvQPoseData;

/// The coordinate item that shows one OvQPoseData: a point of the map with an
/// optional heading and a name (a map object, a goal, the robot, a text
/// label). It draws, in this order, a symbol of its size centred on the point
/// (drawShape(); the plain pose draws a filled square, the pose shapes draw
/// their signs), a heading line from the point and a label beside the symbol.
///
/// The label follows the preferences' font. A scaled font is laid out in
/// world coordinates and grows and shrinks with the map; a fixed font is laid
/// out in screen pixels and keeps its size. A label is drawn only while it is
/// at least minimum-label-pixels high on the screen. Its layout is redone on
/// every paint, so hit tests, isInside(), the tool tip choice and the
/// selection marker use the state of the last paint.
///
/// A fixed-font label that is drawn at every zoom (minimum label pixels 0)
/// has no bound in world units: its bounding rectangle is then infinite, and
/// repaints of the item are limited to what the map's views show.
class OvQMapPose : public OvQMapCoordItem
{
  Q_OBJECT

public:
  /// Takes the label font from the preferences (the default map font without
  /// them), reads the subject when it is initialized and applies the
  /// preferences.
  OvQMapPose(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer,
             bool observesOnlyWhenVisible);
  ~OvQMapPose() override;

  /// Lays the label out, draws the item in its state's colours and then the
  /// marker of a selected or highlighted pose.
  void paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
             int detailLevel) override;
  /// Symbol, heading and label; nothing while the subject's data is not
  /// current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The shape rectangle grown by the label's reach.
  void computeBoundingRect() override;
  /// The symbol, the marker of a selected pose, or the label as last drawn.
  bool hitTest(const OvQ::DoubleRect &rect, OvQMapView *view) override;
  /// The symbol and the label as last drawn lie within the rectangle.
  bool isInside(const OvQ::DoubleRect &rect, OvQMapView *view) override;
  /// True: a selected or highlighted pose is painted again on top.
  bool drawOnTop() override;
  /// Only when the label is not drawn, or the subject has a description.
  bool wantsToolTip() override;
  /// A plain pose for the pose data (a copy of this item's subject when
  /// null); null for a subject that is not pose data.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// The "Plain" symbol: a filled square of side size centred on the point.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;
  /// The symbol and the label as last laid out.
  OvQ::DoubleRect extentRect(OvQMapView *view) override;
  /// Limited to the views' areas while the bounding rectangle is infinite.
  void update() override;
  void scheduleUpdate() override;

public slots:
  /// Colours, brush, size and label font from the preferences.
  void handlePrefsChanged() override;

public:
  /// Position, heading and label from the pose data.
  void updateFromSubject() override;

  /// "Plain".
  virtual QString shapeId();
  /// Places the symbol and calls drawShape(): in world units in an unturned
  /// view, upright in screen pixels in a turned one.
  virtual void drawPoseShape(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                             int detailLevel);
  virtual bool isLabelEnabled();
  /// No repaint.
  virtual void setLabelEnabled(bool isEnabled);
  /// Whether the last paint drew the label.
  virtual bool isLabelDrawn();
  virtual const QFont &labelFont();
  /// The subject when it is pose data, else null.
  virtual OvQPoseData *poseData();
  /// The heading line, or a point without a heading; nothing while the
  /// symbol covers fewer than the minimum heading pixels.
  virtual void drawHeading(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                           int detailLevel);
  /// The shape rectangle, with the label's area when asked.
  virtual OvQ::DoubleRect shapeAndLabelRect(OvQMapView *view, bool withLabel);
  /// The label beside the symbol, when it is large enough on the screen (or
  /// printing, detail level 0).
  virtual void drawLabel(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                         int detailLevel);
  /// Decides whether the label is drawn and where on the screen.
  virtual void layoutLabel(OvQMapView *view);
  /// A one-pixel rectangle in the colour around the symbol and the drawn
  /// label.
  virtual void drawMarker(OvQMapView *view, QPainter *painter, const QColor &color);
  /// Pose shapes at most this many pixels across draw a plain square; 9.
  virtual int simpleShapePixels();

protected:
  /// update() and scheduleUpdate() differ only in the map's call.
  void requestLimitedRepaint(bool isDeferred);

  OvQ::DoublePoint myPosition;
  bool myHasHeading;
  /// Degrees.
  double myHeading;
  /// The heading line.
  QColor mySecondaryColor;
  /// The symbol's outline.
  QColor myTertiaryColor;
  /// A Qt::BrushStyle.
  int myBrushStyle;
  /// The symbol's side in world units.
  int mySize;
  int myMinHeadingPixels;
  QString myLabel;
  bool myIsLabelEnabled;
  /// The symbol's area with a margin.
  OvQ::DoubleRect myShapeRect;
  /// Scaled font: the label's area in world units. Fixed font: only its
  /// width and height count, in pixels.
  OvQ::DoubleRect myLabelRect;
  bool myIsLabelInScreenCoords;
  OvQ::DoubleRect myScreenLabelRect;
  bool myIsLabelDrawn;
  /// The last selection or highlight marker.
  OvQ::DoubleRect myMarkerRect;
  QColor myLabelColor;
  int myMinLabelPixels;
  QFont myLabelFont;
  bool myIsFontScaled;
};

#endif // OVQMAPPOSE_H
