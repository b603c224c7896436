#include "OvQMapLineMeasure.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQGeometry.h"
#include "OvQLineData.h"
#include "OvQMainWindowUserPrefs.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"

#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

namespace
{
/// A text smaller than this on the screen is left out, in pixels.
const int MIN_TEXT_PIXELS = 10;
/// With a fixed-size font, the world length whose size on the screen
/// decides whether the text is legible, in millimetres.
const double FIXED_FONT_REFERENCE = 400.0;
/// The point size of the text on a print-out.
const int PRINT_POINT_SIZE = 12;

QPoint truncatedPoint(const OvQ::DoublePoint &point)
{
  return QPoint(static_cast<int>(point.x), static_cast<int>(point.y));
}

OvQ::DoubleRect normalised(double x1, double y1, double x2, double y2)
{
  OvQ::DoubleRect rect;
  rect.left = std::min(x1, x2);
  rect.top = std::min(y1, y2);
  rect.right = std::max(x1, x2);
  rect.bottom = std::max(y1, y2);
  return rect;
}
} // namespace

OvQMapLineMeasure::OvQMapLineMeasure(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                     OvQMap *map, int layer)
  : OvQMapLine(subject, prefs, map, layer, false),
    myLength(0),
    myTextX(0),
    myTextY(0),
    myTextHeight(0),
    myTextWidth(0),
    myIsTextShown(false),
    myIsTextRectValid(false),
    myFont(prefs != nullptr ? prefs->getFont() : OvQMapItemUserPrefs::determineFont()),
    myIsFontScaled(prefs != nullptr ? prefs->isScalable() : OvQMapItemUserPrefs::isFontScalable()),
    myCoordDisplay(OvQ::getCoordDisplay())
{
  connectSubject();
  OvQMapLineMeasure::handlePrefsChanged();
  OvQMainWindowUserPrefs *mainWindowPrefs = OvQEnv::getIt()->getMainWindowUserPrefs();
  if (mainWindowPrefs != nullptr)
    connect(mainWindowPrefs, &OvQUserPrefs::prefsChanged, this,
            &OvQMapLineMeasure::handleCoordDisplayPrefsChanged);
}

OvQMapLineMeasure::~OvQMapLineMeasure() = default;

QString OvQMapLineMeasure::shapeId()
{
  return QStringLiteral("Measure");
}

void OvQMapLineMeasure::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                             int detailLevel)
{
  const bool isPrinting = (detailLevel == 0);
  if (isPrinting)
    OvLog::log(OvLog::Normal, "Printing view");
  const bool isScaled = myIsFontScaled && !isPrinting;

  const double reference = isScaled ? static_cast<double>(myTextHeight) : FIXED_FONT_REFERENCE;
  const int referencePixels = static_cast<int>(worldToPixels(view, reference));
  myIsTextShown = (referencePixels >= MIN_TEXT_PIXELS) || isPrinting;
  if (!myIsTextShown || view == nullptr)
  {
    OvQMapLine::draw(view, rect, painter, detailLevel);
    if (myIsTextRectValid)
    {
      // The next repaint clears the old text.
      addDrawnRect(myBoundingRect);
      myIsTextRectValid = false;
    }
    myBoundingRect = myLineRect;
    return;
  }

  painter->setPen(linePen());
  painter->save();

  // The text box, in screen pixels (y down), centred on the middle of the
  // line, with half a line more below for the descent.
  const OvQ::DoublePoint anchor =
      view->worldToScreen(OvQ::DoublePoint{static_cast<double>(myTextX), static_cast<double>(myTextY)});
  const double scale = isScaled ? view->zoom() : 1.0;
  const double width = myTextWidth * scale;
  const double height = myTextHeight * scale;
  const double left = anchor.x - width * 0.5;
  const double top = anchor.y - height * 0.5;
  const OvQ::DoubleRect box = normalised(left, top, left + width, top + 1.5 * height);

  // The gap: the stretch of the line under the box.
  const QPoint start(static_cast<int>(myX1), static_cast<int>(myY1));
  const QPoint end(static_cast<int>(myX2), static_cast<int>(myY2));
  OvQ::DoublePoint gapStart = view->worldToScreen(OvQ::DoublePoint{myX1, myY1});
  OvQ::DoublePoint gapEnd = view->worldToScreen(OvQ::DoublePoint{myX2, myY2});
  QPoint gap1 = start;
  QPoint gap2 = end;
  // Only a truncated anchor could leave the line beside the box; then the
  // line is drawn whole.
  if (OvQGeometry::clipLine(gapStart, gapEnd, box) != OvQGeometry::CLIP_OUTSIDE)
  {
    gap1 = truncatedPoint(view->screenToWorld(gapStart));
    gap2 = truncatedPoint(view->screenToWorld(gapEnd));
  }
  drawLineWithGap(painter, start, end, gap1, gap2);

  // The text in screen pixels, scaled with the zoom for a scalable font.
  painter->setWorldTransform(QTransform(scale, 0, 0, scale, 0, 0));
  if (isPrinting)
  {
    QFont printFont(myFont);
    printFont.setPointSize(PRINT_POINT_SIZE);
    painter->setFont(printFont);
  }
  else
    painter->setFont(myFont);
  painter->drawText(static_cast<int>(left / scale), static_cast<int>(myTextHeight + top / scale),
                    myLengthText);
  painter->restore();

  myTextRect = view->screenToWorldRect(box);
  myIsTextRectValid = true;
  addDrawnRect(myBoundingRect);
  myBoundingRect = OvQ::unionRect(myLineRect, myTextRect);
}

void OvQMapLineMeasure::computeBoundingRect()
{
  OvQMapLine::computeBoundingRect();
  myLineRect = myBoundingRect;
  const QFontMetrics metrics(myFont);
  myTextWidth = metrics.horizontalAdvance(myLengthText);
  myTextHeight = metrics.ascent() + metrics.descent() + 1;
  myTextX = static_cast<int>(myX1 + (myX2 - myX1) * 0.5);
  myTextY = static_cast<int>(myY1 + (myY2 - myY1) * 0.5);
  if (myIsTextRectValid)
    myBoundingRect = OvQ::unionRect(myLineRect, myTextRect);
}

bool OvQMapLineMeasure::hasToolTipText()
{
  return !OvQ::isStringEmpty(myLengthText);
}

bool OvQMapLineMeasure::wantsToolTip()
{
  return true;
}

QString OvQMapLineMeasure::toolTipText()
{
  return myLengthText;
}

OvQMapLine *OvQMapLineMeasure::makeClone(OvQCoordDataSubject *subject)
{
  return new OvQMapLineMeasure(subject, userPrefs(), nullptr, layer());
}

OvQMapCoordItem *OvQMapLineMeasure::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = nullptr;
  if (subject != nullptr)
  {
    if (qobject_cast<OvQLineData *>(subject) != nullptr)
      data = subject;
  }
  else if (this->subject() != nullptr)
  {
    OvQCoordDataSubject *copy = this->subject()->clone();
    if (qobject_cast<OvQLineData *>(copy) != nullptr)
      data = copy;
    else
      delete copy; // a copy of our own that nobody else has seen
  }
  OvQMapLine *item = makeClone(data);
  copyStateTo(item);
  item->connectSubject();
  return item;
}

void OvQMapLineMeasure::updateFromSubject()
{
  OvQMapLine::updateFromSubject();
  OvQLineData *lineData = qobject_cast<OvQLineData *>(subject());
  if (!OVQ_ASSERT(lineData != NULL))
    return;
  lineData->lock("OvQMapLineMeasure::updateFromSubject");
  const QPoint start = lineData->startPoint();
  const QPoint end = lineData->endPoint();
  lineData->unlock("OvQMapLineMeasure::updateFromSubject");
  myLength = static_cast<int>(lineLength(start, end));
  myLengthText = OvQ::toCoordDisplayString(myLength);
}

QString OvQMapLineMeasure::lengthText()
{
  return myLengthText;
}

void OvQMapLineMeasure::drawLineWithGap(QPainter *painter, const QPoint &p1, const QPoint &p2,
                                        const QPoint &g1, const QPoint &g2)
{
  if ((p1 - g1).manhattanLength() > 1 || (p2 - g2).manhattanLength() > 1)
  {
    painter->drawLine(QLine(p1, g1));
    painter->drawLine(QLine(g2, p2));
  }
  else
    painter->drawLine(QLine(p1, p2)); // the whole line lies under the text
}

int OvQMapLineMeasure::length() const
{
  return myLength;
}

bool OvQMapLineMeasure::isTextShown() const
{
  return myIsTextShown;
}

void OvQMapLineMeasure::handlePrefsChanged()
{
  OvQMapLine::handlePrefsChanged();
  if (!OVQ_ASSERT(userPrefs() != NULL))
    return;
  OvQMapItemUserPrefs *prefs = userPrefs();
  const QFont font = prefs->getFont();
  const bool isScaled = prefs->isScalable();
  if (font != myFont || isScaled != myIsFontScaled)
  {
    myFont = font;
    myIsFontScaled = isScaled;
    computeBoundingRect();
  }
}

void OvQMapLineMeasure::handleCoordDisplayPrefsChanged()
{
  if (OvQEnv::getIt()->isShuttingDown())
    return;
  const OvQ::CoordDisplay coordDisplay = OvQ::getCoordDisplay();
  if (coordDisplay == myCoordDisplay)
    return;
  myCoordDisplay = coordDisplay;
  // A prototype measure, kept by a map info line to clone shapes from, has
  // no subject and so no length to rewrite.
  if (subject() == nullptr)
    return;
  updateFromSubject();
  computeBoundingRect();
  update();
}
