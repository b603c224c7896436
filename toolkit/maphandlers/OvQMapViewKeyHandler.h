#ifndef OVQMAPVIEWKEYHANDLER_H
#define OVQMAPVIEWKEYHANDLER_H

#include "OvQMapViewHandler.h"

#include <QString>

class OvQMapView;

/// Base of the handlers that act on the keys a map view reports.
///
/// install() connects the view's keyPressed and keyReleased signals to the
/// two slots below; it does not disconnect first, so a handler installed
/// twice on one view sees every key twice. The slots do nothing here.
/// Subclasses compare the key code and button state the view passes (the
/// stored codes and bits of OvQInputCodes.h).
class OvQMapViewKeyHandler : public OvQMapViewHandler
{
  Q_OBJECT
public:
  explicit OvQMapViewKeyHandler(QObject *parent = nullptr, const char *name = nullptr);
  ~OvQMapViewKeyHandler() override;

  virtual void install(OvQMapView *mapView);
  /// Disconnects every signal of the view from this handler.
  virtual void uninstall(OvQMapView *mapView);

public slots:
  /// (text, state, key) as the view emits them.
  virtual void handleKeyPressed(const QString &text, int state, int key);
  virtual void handleKeyReleased(const QString &text, int state, int key);

protected:
  /// Whether the key press being handled has the wanted state in the bits of
  /// the mask: the press itself and, when it repeats a held key, the key's
  /// real press as the sending widget reports it
  /// (OvQSystemEventFunctorImpl::keyPressState). A held key's repeats so do
  /// only what its press did, also once a modifier is let go or added while
  /// the key stays down. A sender that is no such widget: the press alone.
  bool isPressedWith(int state, int stateMask, int wantedState) const;
};

#endif // OVQMAPVIEWKEYHANDLER_H
