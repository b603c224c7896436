/*
 * Draws the small status pictures with QPainter and keeps them in a map keyed by kind and level.
 * glyph() first turns a level beyond topLevel() into the unknown one, then returns the stored
 * picture or has the kind's function draw it and stores the result. The functions that take a
 * level use it unchecked as an index into their tables, so they rely on that step. The map has no
 * lock.
 */
#include "CorvanStatusGlyphs.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <map>
#include <utility>

namespace {

const QColor GREY(150, 150, 150);
const QColor GOOD(0, 160, 0);
const QColor FAIR(230, 160, 0);
const QColor BAD(200, 0, 0);
const QColor COLD(40, 90, 210);
const QColor OUTLINE(60, 60, 60);

/// The highest level of each kind.
int topLevel(CorvanStatusGlyphs::Kind kind)
{
  // Each limit matches the last index of the tables in the kind's drawing function; raising a
  // limit alone would make that function read past their end. The kinds with a single level share
  // the default.
  switch (kind)
  {
  case CorvanStatusGlyphs::COMM:
    return 3;
  case CorvanStatusGlyphs::BATTERY:
    return 4;
  case CorvanStatusGlyphs::TEMPERATURE:
    return 3;
  default:
    return 1;
  }
}

/// Four bars rising to the right; the lit ones in the level's colour.
void drawComm(QPainter &painter, int level)
{
  // Number of lit bars per level: level 2 lights bars 0 and 1 in FAIR, level 3 lights all four in
  // GOOD.
  static const int LIT[] = {0, 1, 2, 4};
  const QColor colors[] = {GREY, BAD, FAIR, GOOD};
  const int barWidth = 3;
  for (int bar = 0; bar < 4; ++bar)
  {
    // The bars are 4, 7, 10 and 13 pixels high and stand on the bottom edge; the last one covers
    // columns 13 to 15, which ends at the picture's right edge.
    const int height = 4 + bar * 3;
    const QRect rect(bar * (barWidth + 1) + 1, CorvanStatusGlyphs::HEIGHT - height, barWidth, height);
    const bool isLit = level != CorvanStatusGlyphs::LEVEL_UNKNOWN && bar < LIT[level];
    painter.fillRect(rect, isLit ? colors[level] : QColor(210, 210, 210));
    painter.setPen(level == CorvanStatusGlyphs::LEVEL_UNKNOWN ? GREY : OUTLINE);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

/// A battery lying on its side, filled to its level.
void drawBattery(QPainter &painter, int level)
{
  const QRect body(0, 3, 13, 9);
  const QRect nub(13, 5, 2, 5);
  painter.fillRect(body, Qt::white);
  if (level != CorvanStatusGlyphs::LEVEL_UNKNOWN)
  {
    // Widths in pixels: the body's 13 less its two border columns leave 11, so level 4 fills it
    // and level 3 covers 7.
    static const int FILL[] = {0, 1, 3, 7, 11};
    const QColor colors[] = {GREY, BAD, FAIR, GOOD, GOOD};
    painter.fillRect(QRect(body.left() + 1, body.top() + 1, FILL[level], body.height() - 2), colors[level]);
  }
  const QColor pen = level == CorvanStatusGlyphs::LEVEL_UNKNOWN ? GREY : OUTLINE;
  painter.setPen(pen);
  painter.drawRect(body.adjusted(0, 0, -1, -1));
  painter.fillRect(nub, pen);
}

/// A thermometer: a tube and a bulb in the level's colour.
void drawTemperature(QPainter &painter, int level)
{
  const QColor colors[] = {GREY, COLD, FAIR, BAD};
  static const int FILL[] = {0, 3, 6, 9};
  const QRect tube(6, 0, 4, 11);
  const QRect bulb(4, 7, 8, 7);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(level == CorvanStatusGlyphs::LEVEL_UNKNOWN ? GREY : OUTLINE);
  painter.setBrush(Qt::white);
  // The tube goes first so that the bulb covers its lower end. The half-pixel inset puts the
  // antialiased outline on pixel centres.
  painter.drawRoundedRect(QRectF(tube).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter.setBrush(colors[level]);
  painter.drawEllipse(QRectF(bulb).adjusted(0.5, 0.5, -0.5, -0.5));
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The column ends in row 9 at every level, inside the bulb that begins at row 7: level 2 covers
  // rows 3 to 9.
  if (level != CorvanStatusGlyphs::LEVEL_UNKNOWN)
    painter.fillRect(QRect(7, 9 - FILL[level], 2, FILL[level] + 1), colors[level]);
}

/// A yellow warning triangle with an exclamation mark.
void drawUnsafeDrive(QPainter &painter)
{
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath triangle;
  triangle.moveTo(8, 0.5);
  triangle.lineTo(15.5, 13.5);
  triangle.lineTo(0.5, 13.5);
  triangle.closeSubpath();
  painter.setPen(QPen(OUTLINE, 1));
  painter.setBrush(QColor(250, 210, 0));
  painter.drawPath(triangle);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(7, 4, 2, 5), Qt::black);
  painter.fillRect(QRect(7, 10, 2, 2), Qt::black);
}

/// An hourglass.
void drawIdleProcessing(QPainter &painter)
{
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPolygonF glass({QPointF(3.5, 0.5), QPointF(12.5, 0.5), QPointF(8.5, 7), QPointF(12.5, 13.5),
                         QPointF(3.5, 13.5), QPointF(7.5, 7)});
  painter.setPen(QPen(OUTLINE, 1));
  painter.setBrush(QColor(220, 235, 255));
  painter.drawPolygon(glass);
  painter.setPen(Qt::NoPen);
  painter.setBrush(COLD);
  painter.drawPolygon(QPolygonF({QPointF(5, 13), QPointF(11, 13), QPointF(8, 9)}));
}

} // namespace

QPixmap CorvanStatusGlyphs::glyph(Kind kind, int level)
{
  if (level < LEVEL_UNKNOWN || level > topLevel(kind))
    level = LEVEL_UNKNOWN;
  // Kept to the end of the process, so that no pixmap is destroyed after
  // the application object.
  static auto *drawn = new std::map<std::pair<int, int>, QPixmap>();
  // Made after the level is corrected, so that all levels out of range share the entry for
  // unknown.
  const std::pair<int, int> key(kind, level);
  auto found = drawn->find(key);
  if (found != drawn->end())
    return found->second;

  QPixmap pixmap(WIDTH, HEIGHT);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  switch (kind)
  {
  case COMM:
    drawComm(painter, level);
    break;
  case BATTERY:
    drawBattery(painter, level);
    break;
  case TEMPERATURE:
    drawTemperature(painter, level);
    break;
  case UNSAFE_DRIVE:
    if (level != LEVEL_UNKNOWN)
      drawUnsafeDrive(painter);
    break;
  case IDLE_PROCESSING:
    if (level != LEVEL_UNKNOWN)
      drawIdleProcessing(painter);
    break;
  default:
    break;
  }
  // Painting ends before the pixmap is copied into the map, so that the stored and the returned
  // copy can share their pixels.
  painter.end();
  drawn->emplace(key, pixmap);
  return pixmap;
}

QPixmap CorvanStatusGlyphs::blank()
{
  // Made once, on the first call, and never deleted, like the map in glyph().
  static const QPixmap *empty = [] {
    QPixmap *pixmap = new QPixmap(WIDTH, HEIGHT);
    pixmap->fill(Qt::transparent);
    return pixmap;
  }();
  return *empty;
}
