#ifndef OVQMAPLINEMEASURE_H
#define OVQMAPLINEMEASURE_H

#include "OvQMapLine.h"

#include <QFont>
#include <QPoint>
#include <QString>

/// A line that shows its own length ("Measure" shape): the distance between
/// its end points, in the user's coordinate display unit, written in the
/// middle of the line, which is interrupted under the text.
///
/// With a fixed-size font the text is drawn in screen pixels, with a
/// scalable one it grows and shrinks with the zoom; it is left out when it
/// would be smaller than 10 pixels. The bounding rectangle follows the text
/// as last drawn, so the area of an old text is repainted when the text
/// moves or disappears. The tool tip is the length text. When the main
/// window's preferences change the coordinate display unit, the text is
/// rewritten.
class OvQMapLineMeasure : public OvQMapLine
{
  Q_OBJECT

public:
  /// The subject is line data; neither it nor the preferences are owned.
  OvQMapLineMeasure(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                    int layer);
  ~OvQMapLineMeasure() override;

  /// "Measure".
  QString shapeId() override;
  /// The line with a gap and the length text over the gap, when the text is
  /// at least 10 pixels tall on the screen (always on a print-out, level 0);
  /// otherwise the whole line.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The line's rectangle, and the text's as last drawn; measures the text.
  void computeBoundingRect() override;
  bool hasToolTipText() override;
  bool wantsToolTip() override;
  /// The length text.
  QString toolTipText() override;
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// The end points, the length and its text.
  void updateFromSubject() override;

  /// The length in the coordinate display unit it was made in.
  virtual QString lengthText();
  /// Draws P1-G1 and G2-P2, or the whole line P1-P2 when the gap reaches
  /// (within one unit) both ends.
  virtual void drawLineWithGap(QPainter *painter, const QPoint &p1, const QPoint &p2,
                               const QPoint &g1, const QPoint &g2);

  /// The length in millimetres.
  int length() const;
  /// Whether the last draw wrote the text.
  bool isTextShown() const;

public slots:
  /// The line's preferences, and the font when it changed.
  void handlePrefsChanged() override;
  /// Rewrites the text when the process-wide coordinate display changed.
  virtual void handleCoordDisplayPrefsChanged();

protected:
  OvQMapLine *makeClone(OvQCoordDataSubject *subject) override;

  int myLength;
  QString myLengthText;
  int myTextX;
  int myTextY;
  int myTextHeight;
  int myTextWidth;
  bool myIsTextShown;
  OvQ::DoubleRect myTextRect;
  bool myIsTextRectValid;
  OvQ::DoubleRect myLineRect;
  QFont myFont;
  bool myIsFontScaled;
  OvQ::CoordDisplay myCoordDisplay;
};

#endif // OVQMAPLINEMEASURE_H
