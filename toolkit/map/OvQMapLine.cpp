/*
 * Draws a straight segment between a subject's points 0 and 1, decides whether a pick rectangle
 * touches it, and makes copies of it. The ends are read into plain doubles by updateFromSubject(),
 * and drawing, picking and the bounding rectangle work from those. Single lines and batched runs
 * take their pens from one shared static pen, so lines of one look cause no pen change. LineBatch
 * gathers compatible lines and must be flushed, or destroyed, while its painter is still painting.
 */
#include "OvQMapLine.h"

#include "OvQCoordDataSubject.h"
#include "OvQGeometry.h"
#include "OvQLineData.h"
#include "OvQMap.h"
#include "OvQMapDataLine.h"
#include "OvQMapItemUserPrefs.h"

#include <QLine>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace
{
/// Room around the segment, in millimetres.
const double BOUNDING_MARGIN = 50.0;
/// Above this a difference is scaled down before it is squared.
const int LENGTH_SCALE_LIMIT = 10000;

/// The pen last handed out, kept so that the many lines of a map painted in
/// one look share it: the painter then sees the same pen and skips the
/// change, and no pen is made per line. GUI thread only.
const QPen &sharedLinePen(const QColor &color, unsigned int width, Qt::PenStyle style)
{
  // The reference handed out points at this one static object, so a later call with another look
  // changes what it reads. Callers pass it straight to setPen() or copy it, as linePen() does by
  // returning a value.
  static QPen pen = [] {
    QPen made(Qt::black, 1, Qt::SolidLine);
    made.setCosmetic(true);
    return made;
  }();
  if (pen.color() != color || pen.width() != static_cast<int>(width) || pen.style() != style)
  {
    // Widths are screen pixels, whatever the zoom.
    QPen made(color, static_cast<int>(width), style);
    made.setCosmetic(true);
    pen = made;
  }
  return pen;
}
} // namespace

OvQMapLine::OvQMapLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                       int layer, bool observesOnlyWhenVisible)
  : OvQMapCoordItem(subject, prefs, map, layer, observesOnlyWhenVisible),
    myX1(0),
    myY1(0),
    myX2(0),
    myY2(0),
    myPenWidth(1),
    myPenStyle(Qt::SolidLine)
{
  connectSubject();
  // The qualified name runs this class's version. A derived class such as OvQMapLineMeasure runs
  // its own override from its own constructor.
  OvQMapLine::handlePrefsChanged();
}

OvQMapLine::~OvQMapLine() = default;

QPen OvQMapLine::linePen()
{
  return sharedLinePen(color(), myPenWidth, myPenStyle);
}

void OvQMapLine::draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int)
{
  painter->setPen(sharedLinePen(color(), myPenWidth, myPenStyle));
  painter->drawLine(QLine(static_cast<int>(myX1), static_cast<int>(myY1), static_cast<int>(myX2),
                          static_cast<int>(myY2)));
}

void OvQMapLine::computeBoundingRect()
{
  // The old rectangle is saved before it is overwritten, because the map needs it to find where
  // the line was. Ends (100, 20) and (0, 80) give left -50, top -30, right 150 and bottom 130.
  const OvQ::DoubleRect oldRect = myBoundingRect;
  myBoundingRect.left = std::min(myX1, myX2) - BOUNDING_MARGIN;
  myBoundingRect.top = std::min(myY1, myY2) - BOUNDING_MARGIN;
  myBoundingRect.right = std::max(myX1, myX2) + BOUNDING_MARGIN;
  myBoundingRect.bottom = std::max(myY1, myY2) + BOUNDING_MARGIN;
  // The map's index and the views' pictures follow a line that moved.
  if (myMap != nullptr &&
      (oldRect.left != myBoundingRect.left || oldRect.top != myBoundingRect.top ||
       oldRect.right != myBoundingRect.right || oldRect.bottom != myBoundingRect.bottom))
    myMap->noteItemMoved(this, oldRect);
}

bool OvQMapLine::hitTest(const OvQ::DoubleRect &rect, OvQMapView *)
{
  if (!intersects(rect))
    return false;
  if (isSelected())
    return true;
  // Clipping works on local points, so the item's own ends stay as they are. The rectangle test
  // above comes first and spares far away lines the clipping.
  OvQ::DoublePoint start{myX1, myY1};
  OvQ::DoublePoint end{myX2, myY2};
  return OvQGeometry::clipLine(start, end, rect) != OvQGeometry::CLIP_OUTSIDE;
}

OvQMapLine *OvQMapLine::makeClone(OvQCoordDataSubject *subject)
{
  return new OvQMapLine(subject, userPrefs(), nullptr, layer(), false);
}

OvQMapCoordItem *OvQMapLine::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = nullptr;
  if (subject != nullptr && qobject_cast<OvQLineData *>(subject) != nullptr)
    data = subject;
  else if (this->subject() != nullptr)
  {
    // A subject that is not line data also ends up here, so the clone then gets a copy of this
    // item's own subject.
    OvQCoordDataSubject *copy = this->subject()->clone();
    if (qobject_cast<OvQLineData *>(copy) != nullptr)
      data = copy;
    else
      delete copy; // a copy of our own that nobody else has seen
  }
  // The constructor has connected the subject already.
  OvQMapLine *item = makeClone(data);
  copyStateTo(item);
  return item;
}

OvQMapLine *OvQMapLine::makeStandIn()
{
  // Neither subject nor map is given, so the ends have to come from setEnds().
  OvQMapLine *item = makeClone(nullptr);
  copyStateTo(item);
  return item;
}

void OvQMapLine::setEnds(const QLine &line)
{
  myX1 = line.x1();
  myY1 = line.y1();
  myX2 = line.x2();
  myY2 = line.y2();
  // Qualified so that no override runs: a measure line would otherwise measure its text for each
  // compact line.
  OvQMapLine::computeBoundingRect();
}

void OvQMapLine::drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter,
                           int)
{
  painter->setPen(linePen());
  // The half length is cut to a whole number: size 15 gives 7, a line from x - 7 to x + 7.
  const int half = static_cast<int>(size * 0.5);
  painter->drawLine(QLine(static_cast<int>(point.x - half), static_cast<int>(point.y),
                          static_cast<int>(point.x + half), static_cast<int>(point.y)));
}

void OvQMapLine::updateFromSubject()
{
  OvQCoordDataSubject *data = subject();
  if (data == nullptr)
    return;
  // Both points are read under one lock so that they belong to the same state of the subject.
  // Without a subject the ends keep their last values.
  data->lock("OvQMapLine::updateFromSubject");
  const QPoint start = data->point(0);
  const QPoint end = data->point(1);
  data->unlock("OvQMapLine::updateFromSubject");
  myX1 = start.x();
  myY1 = start.y();
  myX2 = end.x();
  myY2 = end.y();
}

QString OvQMapLine::shapeId()
{
  return QStringLiteral("Plain");
}

double OvQMapLine::lineLength(const QPoint &from, const QPoint &to)
{
  // In doubles: the difference of two far apart ints does not fit an int.
  double dx = static_cast<double>(to.x()) - from.x();
  double dy = static_cast<double>(to.y()) - from.y();
  double scale = 1.0;
  // Smaller squares; only the rounding of the result changes.
  while (dx > LENGTH_SCALE_LIMIT || dy > LENGTH_SCALE_LIMIT)
  {
    // Both differences shrink by the same factor, which keeps their ratio, and scale undoes it at
    // the end. From (0, 0) to (30000, 40000) one pass leaves 3000 and 4000 with scale 10, and 5000
    // * 10 gives 50000.
    dx /= 10;
    dy /= 10;
    scale *= 10;
  }
  const double length = std::sqrt(dx * dx + dy * dy) * scale;
  return std::floor(length + 0.5);
}

void OvQMapLine::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  OvQMapItemUserPrefs *prefs = userPrefs();
  if (prefs == nullptr)
    return;
  // A dimension of 0 or less keeps the width used so far, which is 1 at first.
  if (prefs->getDimension() > 0)
    myPenWidth = static_cast<unsigned int>(prefs->getDimension());
  myPenStyle = prefs->getPenStyle();
  if (myMap != nullptr)
    myMap->invalidatePictures(layer(), myBoundingRect);
}

// ---- painting many lines ----------------------------------------------------------

OvQMapLine::LineBatch::LineBatch(QPainter *painter) : myPainter(painter)
{
}

OvQMapLine::LineBatch::~LineBatch()
{
  // Lines still gathered are drawn here, so the painter must outlive the batch.
  flush();
}

void OvQMapLine::LineBatch::paint(OvQMapLine *line, OvQMapView *view, const OvQ::DoubleRect &rect,
                                  int detailLevel)
{
  const std::type_info &type = typeid(*line);
  // Exact types are compared, not base classes: a derived line such as OvQMapLineMeasure draws
  // more than a segment and has to go through its own paint().
  const bool isDataLine = type == typeid(OvQMapDataLine);
  const bool isPlain = (isDataLine || type == typeid(OvQMapLine)) && !line->isSelected() &&
                       !line->isHighlighted() && line->isEnabled() &&
                       line->myPenStyle == Qt::SolidLine;
  if (!isPlain)
  {
    // The gathered lines came earlier and must be drawn first, or this line would end up
    // underneath them.
    flush();
    line->paint(view, rect, myPainter, detailLevel);
    return;
  }
  // The colour is set before it is read below, since it decides whether the line fits the current
  // run.
  if (isDataLine)
    line->setColor(OvQMapDataLine::classColor()); // as its paint() does
  const QColor &color = line->color();
  if (color.alpha() != 255)
  {
    flush();
    line->paint(view, rect, myPainter, detailLevel);
    return;
  }
  // myColor and myWidth describe the lines already gathered, so these are drawn before the two are
  // overwritten. After three red lines of width 1, a red one of width 2 draws the three and starts
  // a new run.
  if (!myLines.empty() && (color != myColor || line->myPenWidth != myWidth))
    flush();
  myColor = color;
  myWidth = line->myPenWidth;
  myLines.emplace_back(static_cast<int>(line->myX1), static_cast<int>(line->myY1),
                       static_cast<int>(line->myX2), static_cast<int>(line->myY2));
}

void OvQMapLine::LineBatch::flush()
{
  if (myLines.empty())
    return;
  myPainter->setPen(sharedLinePen(myColor, myWidth, Qt::SolidLine));
  myPainter->drawLines(myLines.data(), static_cast<int>(myLines.size()));
  // Emptying the list keeps a second flush, such as the destructor's, from drawing the lines
  // again.
  myLines.clear();
}
