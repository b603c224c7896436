#ifndef OVQMAPVIEWKEYPANHANDLER_H
#define OVQMAPVIEWKEYPANHANDLER_H

#include "OvQMapViewKeyHandler.h"

class QObject;

/// Pans its view by 5 % of the visible world for each press of one of four
/// direction keys, automatic repeats included.
///
/// A key matches a direction when its code and its button state, reduced to
/// the bits of the state mask, equal that direction's pair; a repeat matches
/// only when the key's real press matched too. The first real
/// press of a direction is announced by panDirectionKeyPressed and its real
/// release by panDirectionKeyReleased; repeats pan but are not announced.
/// Directions are numbered as the view's pan(): 0 right, 1 up, 2 left,
/// 3 down. The view is not owned and must outlive the handler's use.
class OvQMapViewKeyPanHandler : public OvQMapViewKeyHandler
{
  Q_OBJECT
public:
  enum
  {
    DIRECTION_COUNT = 4
  };

  OvQMapViewKeyPanHandler(OvQMapView *view, int upKey, int upState, int downKey, int downState,
                          int rightKey, int rightState, int leftKey, int leftState, int stateMask);
  ~OvQMapViewKeyPanHandler() override;

  /// Entry for callers that pass the sending widget: handles the press when
  /// the widget is this handler's view, else only logs.
  virtual void handleKeyPressedFrom(QObject *source, const QString &text, int state, int key);

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;
  void handleKeyReleased(const QString &text, int state, int key) override;

signals:
  void panDirectionKeyPressed(int direction);
  void panDirectionKeyReleased(int direction);

private:
  /// Whether the object that sent the current signal reports a real key
  /// event rather than an automatic repeat; false for other senders.
  bool isSentByRealKeyEvent() const;

  OvQMapView *myView;
  int myStateMask;
  int myUpKey;
  int myUpState;
  int myDownKey;
  int myDownState;
  int myRightKey;
  int myRightState;
  int myLeftKey;
  int myLeftState;
  bool myIsDirectionKeyDown[DIRECTION_COUNT];
};

#endif // OVQMAPVIEWKEYPANHANDLER_H
