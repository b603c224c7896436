#ifndef OVQTRIANGLEBUTTON_H
#define OVQTRIANGLEBUTTON_H

#include "OvQToolButton.h"

#include <QColor>
#include <QIcon>
#include <QPolygon>
#include <QRegion>

/// A tool button shaped as one side of a frame: a trapezoid whose long side
/// lies on the button's top (direction 0), bottom (1), left (2) or right (3)
/// edge, of the given depth and with a short side of the given length. Only
/// clicks inside the trapezoid press it; its background darkens while it is
/// pressed and its icon shows its active image while the pointer is over it.
/// GUI thread only.
class OvQTriangleButton : public OvQToolButton
{
  Q_OBJECT

public:
  enum Direction
  {
    TOP = 0,
    BOTTOM = 1,
    LEFT = 2,
    RIGHT = 3
  };

  /// (length + 2 depth) by depth for the top and bottom pieces, depth by
  /// (length + 2 depth) for the left and right ones; another direction
  /// leaves the size free and makes the whole rectangle the shape.
  OvQTriangleButton(int direction, int depth, int length, QWidget *parent = nullptr,
                    const char *name = nullptr);

  /// The first icon set given also makes the hover set.
  void setIconSet(const QIcon &iconSet) override;
  using OvQToolButton::setIconSet;

  /// The trapezoid's corners, in the order of the table of directions.
  QPolygon getPolygon() const { return myPolygon; }

public slots:
  void handlePressed();
  void handleReleased();

protected:
  bool hitButton(const QPoint &position) const override;
  void resizeEvent(QResizeEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

  int myDirection;
  int myDepth;
  int myLength;
  QPolygon myPolygon;
  QRegion myRegion;
  QColor myBackgroundColor;
  QColor myPressedColor;
  QIcon myNormalIconSet;
  QIcon myHoverIconSet;
};

#endif // OVQTRIANGLEBUTTON_H
