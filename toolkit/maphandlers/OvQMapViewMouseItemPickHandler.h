#ifndef OVQMAPVIEWMOUSEITEMPICKHANDLER_H
#define OVQMAPVIEWMOUSEITEMPICKHANDLER_H

#include "OvQMapViewMouseHandler.h"

#include <QPointer>

class OvQMapCoordItem;

/// Mouse handler base of the handlers that act on the map item under a
/// click; pickItem() finds it for the handler's button and modifier keys.
///
/// The view is held by a guarded pointer, so a handler that outlives its
/// view finds none rather than a dangling one.
class OvQMapViewMouseItemPickHandler : public OvQMapViewMouseHandler
{
  Q_OBJECT
public:
  /// state holds modifier bits only (Shift 0x100, Control 0x200, Alt 0x400,
  /// Meta 0x800).
  OvQMapViewMouseItemPickHandler(OvQMapView *view, int button, int state, QObject *parent = nullptr,
                                 const char *name = nullptr);
  ~OvQMapViewMouseItemPickHandler() override;

  /// The topmost selectable coordinate item within two pixels of the
  /// position, when the button is the handler's and the modifier bits of the
  /// state are the handler's; null otherwise, and when the item found is not
  /// a coordinate item.
  OvQMapCoordItem *pickItem(QPoint position, int state, int button);

protected:
  QPointer<OvQMapView> myMapViewPtr;
  int myButton;
  int myState;
};

#endif // OVQMAPVIEWMOUSEITEMPICKHANDLER_H
