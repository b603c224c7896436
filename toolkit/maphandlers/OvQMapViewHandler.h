#ifndef OVQMAPVIEWHANDLER_H
#define OVQMAPVIEWHANDLER_H

#include <QObject>

/// The common base of the objects that interpret input on a map view.
///
/// The view itself only re-emits its mouse, wheel and key events as signals;
/// every handler connected to those signals receives every event and decides
/// by its own configuration whether the event is its business. Interaction
/// modes switch by connecting and disconnecting handlers.
class OvQMapViewHandler : public QObject
{
  Q_OBJECT
public:
  explicit OvQMapViewHandler(QObject *parent = nullptr, const char *name = nullptr);
  ~OvQMapViewHandler() override;
  OvQMapViewHandler(const OvQMapViewHandler &) = delete;
  OvQMapViewHandler &operator=(const OvQMapViewHandler &) = delete;
};

#endif // OVQMAPVIEWHANDLER_H
