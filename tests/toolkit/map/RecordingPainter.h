#ifndef TOLVANE_TESTS_RECORDINGPAINTER_H
#define TOLVANE_TESTS_RECORDINGPAINTER_H

// A paint device that draws nothing and records every drawing call a
// QPainter makes on it, so that painting tests check what was drawn (kind,
// geometry, pen, brush, text) instead of anti-aliased pixels.
//
//   RecordingPaintDevice device(QSize(400, 300));
//   {
//     QPainter painter(&device);
//     item.draw(view, clipRect, &painter, 0);
//   }
//   auto rects = device.callsOf(PaintCall::Rect);
//   EXPECT_EQ(rects[0].deviceRect(), QRectF(10, 10, 20, 20));
//
// Each call keeps its coordinates as the painter passed them (logical
// coordinates) together with the painter's combined transform at the time;
// devicePoints()/deviceRect() give them mapped to the device. A call of
// drawLines() with several lines is recorded as one Line call per line, and
// drawRects() as one Rect call per rectangle.
//
// QPainter::fillRect() reaches an engine as a rectangle drawn with no pen
// and the fill brush: it is recorded as a Rect whose pen style is
// Qt::NoPen. drawPolyline() is a Polyline, drawPolygon() and
// drawConvexPolygon() are Polygons; arcs, pies, chords, rounded rectangles
// and paths are Paths (path holds the path, rect its bounding rectangle).
// Text is recorded once per text item QPainter lays out (one for a plain
// single-line string): points[0] is the baseline start, rect the item's
// box (baseline start, width, ascent above and descent below).

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QTransform>
#include <QVector>

#include <climits>
#include <memory>
#include <string>

/// One recorded drawing call.
struct PaintCall
{
  enum Kind { Line, Polyline, Polygon, Rect, Ellipse, Path, Points, Text, Pixmap, Image };

  Kind kind = Line;
  /// Line: its two ends; Polyline/Polygon/Points: the points; Text: the
  /// baseline start. Logical coordinates.
  QPolygonF points;
  /// Rect/Ellipse: the rectangle; Pixmap/Image: the target rectangle;
  /// Path: the path's bounding rectangle; Text: the text item's box.
  /// Logical coordinates.
  QRectF rect;
  /// Text: the string.
  QString text;
  /// Path: the path.
  QPainterPath path;
  /// Pixmap/Image: the source's size.
  QSize imageSize;
  /// Polygon/Polyline: the polygon mode passed to the engine.
  QPaintEngine::PolygonDrawMode polygonMode = QPaintEngine::PolylineMode;

  /// The painter's state at the time of the call.
  QPen pen;
  QBrush brush;
  QFont font;
  QTransform transform; ///< world and window/viewport combined

  QPolygonF devicePoints() const { return transform.map(points); }
  QRectF deviceRect() const { return transform.mapRect(rect); }
  /// Whether the call outlines anything / fills anything.
  bool hasPen() const { return pen.style() != Qt::NoPen; }
  bool hasBrush() const { return brush.style() != Qt::NoBrush; }

  static const char *kindName(Kind kind)
  {
    static const char *const names[] = {"Line", "Polyline", "Polygon", "Rect", "Ellipse",
                                        "Path", "Points", "Text", "Pixmap", "Image"};
    return names[kind];
  }

  /// One readable line, for failure messages.
  std::string toString() const
  {
    QString s = QString::fromLatin1(kindName(kind));
    if (!points.isEmpty()) {
      QStringList pts;
      for (const QPointF &p : points)
        pts << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
      s += QStringLiteral(" points ") + pts.join(QLatin1Char(' '));
    }
    if (!rect.isNull())
      s += QStringLiteral(" rect (%1,%2 %3x%4)")
             .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    if (kind == Text)
      s += QStringLiteral(" text \"%1\"").arg(text);
    s += QStringLiteral(" pen %1/%2/%3 brush %4/%5")
           .arg(pen.color().name())
           .arg(pen.widthF())
           .arg(int(pen.style()))
           .arg(brush.color().name())
           .arg(int(brush.style()));
    if (!transform.isIdentity())
      s += QStringLiteral(" transform [%1 %2 %3 %4 %5 %6]")
             .arg(transform.m11()).arg(transform.m12()).arg(transform.m21())
             .arg(transform.m22()).arg(transform.dx()).arg(transform.dy());
    return s.toStdString();
  }
};

/// The engine behind RecordingPaintDevice. It claims every feature, so that
/// QPainter hands it untransformed primitives instead of emulating them.
class RecordingPaintEngine : public QPaintEngine
{
public:
  RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState &) override {}
  Type type() const override { return QPaintEngine::User; }

  void drawLines(const QLineF *lines, int lineCount) override
  {
    for (int i = 0; i < lineCount; ++i) {
      PaintCall call = start(PaintCall::Line);
      call.points << lines[i].p1() << lines[i].p2();
      myCalls.append(call);
    }
  }
  void drawRects(const QRectF *rects, int rectCount) override
  {
    for (int i = 0; i < rectCount; ++i) {
      PaintCall call = start(PaintCall::Rect);
      call.rect = rects[i];
      myCalls.append(call);
    }
  }
  void drawEllipse(const QRectF &rect) override
  {
    PaintCall call = start(PaintCall::Ellipse);
    call.rect = rect;
    myCalls.append(call);
  }
  void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override
  {
    PaintCall call = start(mode == PolylineMode ? PaintCall::Polyline : PaintCall::Polygon);
    for (int i = 0; i < pointCount; ++i)
      call.points << points[i];
    call.polygonMode = mode;
    myCalls.append(call);
  }
  void drawPoints(const QPointF *points, int pointCount) override
  {
    PaintCall call = start(PaintCall::Points);
    for (int i = 0; i < pointCount; ++i)
      call.points << points[i];
    myCalls.append(call);
  }
  void drawPath(const QPainterPath &path) override
  {
    PaintCall call = start(PaintCall::Path);
    call.path = path;
    call.rect = path.boundingRect();
    myCalls.append(call);
  }
  void drawTextItem(const QPointF &p, const QTextItem &textItem) override
  {
    PaintCall call = start(PaintCall::Text);
    call.points << p;
    call.text = textItem.text();
    call.rect = QRectF(p.x(), p.y() - textItem.ascent(), textItem.width(),
                       textItem.ascent() + textItem.descent());
    myCalls.append(call);
  }
  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
  {
    PaintCall call = start(PaintCall::Pixmap);
    call.rect = r;
    call.imageSize = pm.size();
    myCalls.append(call);
  }
  void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &) override
  {
    PaintCall call = start(PaintCall::Pixmap);
    call.rect = r;
    call.imageSize = pm.size();
    myCalls.append(call);
  }
  void drawImage(const QRectF &r, const QImage &image, const QRectF &,
                 Qt::ImageConversionFlags) override
  {
    PaintCall call = start(PaintCall::Image);
    call.rect = r;
    call.imageSize = image.size();
    myCalls.append(call);
  }

  QVector<PaintCall> myCalls;

private:
  PaintCall start(PaintCall::Kind kind) const
  {
    PaintCall call;
    call.kind = kind;
    if (QPainter *p = painter()) {
      call.pen = p->pen();
      call.brush = p->brush();
      call.font = p->font();
      call.transform = p->combinedTransform();
    }
    return call;
  }
};

/// A paint device of a given size that records what is drawn on it.
class RecordingPaintDevice : public QPaintDevice
{
public:
  explicit RecordingPaintDevice(const QSize &size = QSize(400, 300))
    : mySize(size), myEngine(new RecordingPaintEngine)
  {
  }
  ~RecordingPaintDevice() override = default;

  QPaintEngine *paintEngine() const override { return myEngine.get(); }

  /// Every call so far, oldest first.
  const QVector<PaintCall> &calls() const { return myEngine->myCalls; }
  /// The calls of one kind, oldest first.
  QVector<PaintCall> callsOf(PaintCall::Kind kind) const
  {
    QVector<PaintCall> out;
    for (const PaintCall &call : calls())
      if (call.kind == kind)
        out.append(call);
    return out;
  }
  /// The strings of the Text calls, in order.
  QStringList texts() const
  {
    QStringList out;
    for (const PaintCall &call : calls())
      if (call.kind == PaintCall::Text)
        out << call.text;
    return out;
  }
  void clear() { myEngine->myCalls.clear(); }

  /// All calls, one a line, for failure messages (SCOPED_TRACE).
  std::string describe() const
  {
    std::string out;
    for (const PaintCall &call : calls())
      out += call.toString() + "\n";
    return out;
  }

protected:
  int metric(PaintDeviceMetric metric) const override
  {
    switch (metric) {
    case PdmWidth:
      return mySize.width();
    case PdmHeight:
      return mySize.height();
    case PdmWidthMM:
      return qRound(mySize.width() * 25.4 / 96);
    case PdmHeightMM:
      return qRound(mySize.height() * 25.4 / 96);
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(QPaintDevice::devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
    }
  }

private:
  QSize mySize;
  std::unique_ptr<RecordingPaintEngine> myEngine;
};

#endif
