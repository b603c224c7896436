#ifndef OVQMAPVIEWMOUSESETITEMHANDLER_H
#define OVQMAPVIEWMOUSESETITEMHANDLER_H

#include "OvQ.h"
#include "OvQMapViewMouseHandler.h"

#include <QPoint>
#include <QPointer>

class OvQMapCoordItem;
class OvQMapCoordItemUpdater;
class OvQMapItemEditorUserPrefs;

/// Places a mark item with the mouse: press where it should be, drag to turn
/// it, release to complete.
///
/// An accepted press puts the updater's item at the world point under the
/// mouse and shows it; moves turn it towards the mouse; a release inside the
/// view calls complete(), one outside calls cancel(), and either emits
/// markCompleted() with the result. The release of any button ends a
/// gesture, and so does a cut of the input (OvQInputCut: a robot lost, the
/// current robot changed by the program, a modal box shown), whose release
/// may never come: the gesture ends as one released outside the view,
/// sending nothing. While the gesture is under way the item takes the look of the
/// editor preferences' state 1, while the mouse is outside the view that of
/// state 2, and afterwards that of state 0.
///
/// The view is held by a guarded pointer; the updater is not owned.
class OvQMapViewMouseSetItemHandler : public OvQMapViewMouseHandler
{
  Q_OBJECT
public:
  /// The editing states of the item's look.
  static constexpr int NORMAL_LOOK = 0;
  static constexpr int PLACING_LOOK = 1;
  static constexpr int OUTSIDE_LOOK = 2;

  /// button is one button bit, state the whole button state a press must
  /// carry (OvQInputCodes.h).
  OvQMapViewMouseSetItemHandler(OvQMapView *view, int button, int state, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~OvQMapViewMouseSetItemHandler() override;

  /// Completes a gesture released inside the view; the result is emitted
  /// with markCompleted().
  virtual bool complete(OvQMapCoordItem *mapItem) = 0;
  /// Ends a gesture released outside the view: hides the item; true.
  virtual bool cancel(OvQMapCoordItem *mapItem);
  /// The button is the handler's and the state is exactly the handler's.
  virtual bool accepts(int state, int button);
  /// Not owned.
  virtual void setUpdater(OvQMapCoordItemUpdater *updater);
  /// The work of a move (isReleased false) and of a release.
  virtual void trackMouse(QPoint position, int state, int button, bool isReleased);
  /// For the handler's button: clears the map's selection (signalling it)
  /// and, when asked, the view's focus item.
  virtual void clearSelection(int state, int button, bool isClearFocus);
  /// Null once the view was deleted.
  virtual OvQMapView *mapView();
  /// The view's world point of the press and of the release position.
  virtual OvQ::DoublePoint pressWorldPoint(QPoint position);
  virtual OvQ::DoublePoint releaseWorldPoint(QPoint position);

public slots:
  void handleMousePressed(QPoint position, int state, int button) override;
  void handleMouseReleased(QPoint position, int state, int button) override;
  void handleMouseMoved(QPoint position, int state, int button) override;
  /// Ignored: a double click starts no gesture.
  void handleMouseDoubleClicked(QPoint position, int state, int button) override;
  void handleMouseLeft() override;
  /// OvQInputCut's inputCut(int,int): a gesture under way ends unsent.
  void handleInputCut(int cause, int robotId);

signals:
  /// A gesture ended: true when it was completed and its command sent.
  void markCompleted(bool isCompleted);

protected:
  /// The updater's item as a coordinate item; null without one.
  OvQMapCoordItem *markItem();
  /// The updater's editor preferences; null without them.
  OvQMapItemEditorUserPrefs *editorPrefs();
  /// The item's preferences copy the editor preferences of the state, when
  /// both exist.
  void applyLook(OvQMapCoordItem *mapItem, int state);
  bool isGestureUnderWay() const;
  /// Leaves a gesture without completing it.
  void resetGesture();

  QPointer<OvQMapView> myMapViewPtr;
  int myButton;
  int myState;
  bool myIsPressed;
  bool myIsOutside;
  QPoint myPressPos;
  double myPressWorldX;
  double myPressWorldY;
  OvQMapCoordItemUpdater *myUpdater; // not owned
};

#endif // OVQMAPVIEWMOUSESETITEMHANDLER_H
