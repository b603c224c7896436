#ifndef OVQMAPROBOT_H
#define OVQMAPROBOT_H

#include "OvQMapPose.h"

#include <QColor>
#include <QString>

class OvQRobotData;

/// The map item of a live robot, bound to the robot's OvQRobotData: its body
/// drawn to scale at the robot's pose, turned to its heading, with a heading
/// line from the centre to the front edge. Position and heading follow the
/// data from its initialization on, visible or not, and every read of the
/// data is announced with positionChanged(), which a map view uses to follow
/// the robot. Camera items are drawn relative to it; the map finds it by
/// robot id.
///
/// The body is drawn in screen pixels at the robot's screen position, so it
/// keeps its true proportions however the view is zoomed or turned. Its size
/// comes from the robot's physical information when the server had sent it
/// at construction (500 world units wide and long, the centre in the middle,
/// otherwise); afterwards only setRobotWidth() and setRobotLength() change
/// it. An enabled robot looks the same whether selected or highlighted: it
/// draws no outline, marker or label.
class OvQMapRobot : public OvQMapPose
{
  Q_OBJECT

public:
  /// Body shapes.
  enum BodyShape
  {
    BODY_ELLIPSE = 0,
    /// With rounded corners when large enough on the screen.
    BODY_RECTANGLE = 1
  };

  /// Neither the robot data nor the preferences are owned. The robot's name
  /// comes from its robot toolkit, when there is one.
  OvQMapRobot(OvQRobotData *robotData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapRobot() override;

  /// Greys a disabled robot (lighter while highlighted) for one draw().
  void paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
             int detailLevel) override;
  /// The body and the heading line; nothing while the data is not current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The square of half side max(width / 2, front, rear) + 1 around the
  /// position, grown by 4 on every side.
  void computeBoundingRect() override;
  /// False: a selected robot is not painted again on top.
  bool drawOnTop() override;
  /// Also forgets the greyed colours.
  void setColor(const QColor &color) override;
  /// Whether the robot has a name.
  bool hasToolTipText() override;
  /// True.
  bool wantsToolTip() override;
  /// The robot's name, with its subtype in parentheses on a second line.
  QString toolTipText() override;
  /// A copy of the item's subject when none is given; null (with a log line)
  /// for a subject that is not robot data.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// The legend symbol: a disc with a heading line downward.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;

public slots:
  /// Reads the data and follows its changes from now on.
  void handleDataInitialized() override;

public:
  /// Reads position and heading, then emits positionChanged().
  void updateFromSubject() override;

  /// The subject when it is robot data, else null.
  virtual OvQRobotData *robotData();
  virtual double robotWidth();
  virtual double robotLength();
  virtual double frontLength();
  virtual double rearLength();
  virtual int bodyShape();
  /// World coordinates, as last read from the data.
  virtual const OvQ::DoublePoint &position();
  /// The pixels the robot's length must cover on the screen before details
  /// (the heading line, the camera) are drawn; 10.
  virtual double minDetailPixels();
  /// Refused (logged) when not above 0.
  virtual void setRobotWidth(double width);
  /// Refused (logged) when not above 0; front and rear stay.
  virtual void setRobotLength(double length);
  /// A BodyShape; any other value draws no body.
  virtual void setBodyShape(int bodyShape);

  /// Degrees, as last read from the data.
  virtual double heading();

signals:
  /// After every read of the data.
  void positionChanged();

protected:
  QString myRobotName;
  QString mySubtype;
  /// Built on first use.
  QString myRobotToolTipText;
  int myBodyShape;
  double myRobotWidth;
  double myRobotLength;
  double myFrontLength;
  double myRearLength;
  bool myAreDisabledColorsValid;
  QColor myDisabledColor;
  QColor myDisabledHighlightedColor;
};

#endif // OVQMAPROBOT_H
