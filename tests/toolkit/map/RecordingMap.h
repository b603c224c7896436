#ifndef TOLVANE_TESTS_RECORDINGMAP_H
#define TOLVANE_TESTS_RECORDINGMAP_H

// A map that records the invalidations it makes, and an event filter that
// counts the paint events a widget receives. For the tests of the map model
// and of its drawing and invalidation.

#include "OvQ.h"
#include "OvQMap.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QWidget>

/// OvQMap with a record of every updateRect() and repaintRect() call (the
/// map still does its work), and access to the rectangles it keeps.
class RecordingMap : public OvQMap
{
public:
  using OvQMap::OvQMap;

  void updateRect(const OvQ::DoubleRect &rect) override
  {
    myUpdatedRects.append(rect);
    OvQMap::updateRect(rect);
  }
  void repaintRect(const OvQ::DoubleRect &rect) override
  {
    myRepaintedRects.append(rect);
    OvQMap::repaintRect(rect);
  }

  const QList<OvQ::DoubleRect> &updatedRects() const { return myUpdatedRects; }
  const QList<OvQ::DoubleRect> &repaintedRects() const { return myRepaintedRects; }
  void clearRecords()
  {
    myUpdatedRects.clear();
    myRepaintedRects.clear();
  }

  const OvQ::DoubleRect &scheduledRect() const { return myScheduledRect; }
  const OvQ::DoubleRect &pendingRect() const { return myPendingRect; }
  bool isUpdatesEnabled() const { return myIsUpdatesEnabled; }
  /// As if a tile creation were processing events further up the stack.
  void setSleeping(bool isSleeping) { myIsSleeping = isSleeping; }

private:
  QList<OvQ::DoubleRect> myUpdatedRects;
  QList<OvQ::DoubleRect> myRepaintedRects;
};

/// Counts the paint events of one widget and keeps their rectangles.
class PaintEventCounter : public QObject
{
public:
  explicit PaintEventCounter(QWidget *widget) : myWidget(widget) { widget->installEventFilter(this); }
  ~PaintEventCounter() override
  {
    if (myWidget != nullptr)
      myWidget->removeEventFilter(this);
  }

  int count() const { return static_cast<int>(myRects.size()); }
  const QList<QRect> &rects() const { return myRects; }
  void clear() { myRects.clear(); }

  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == myWidget && event->type() == QEvent::Paint)
      myRects.append(static_cast<QPaintEvent *>(event)->rect());
    return false;
  }

private:
  QWidget *myWidget;
  QList<QRect> myRects;
};

inline bool sameRect(const OvQ::DoubleRect &a, const OvQ::DoubleRect &b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

#endif // TOLVANE_TESTS_RECORDINGMAP_H
