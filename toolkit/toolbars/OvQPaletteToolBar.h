#ifndef OVQPALETTETOOLBAR_H
#define OVQPALETTETOOLBAR_H

#include "OvQSystemEventFunctorImpl.h"
#include "OvQToolBar.h"

#include <QString>

class OvQKeyRepeats;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMainWindow;
class QMouseEvent;

/// The tool bar of a button palette that takes the keyboard itself (the
/// robot drive palette, the map pan palette). It re-emits its key presses,
/// key releases and focus changes as keyPressed(text, state, key),
/// keyReleased(text, state, key) and focusChanged(bool), with the stored key
/// codes and modifier bits of OvQInputCodes, so that key handlers and the
/// arrow-key router can follow it:
///
///   connect(palette, SIGNAL(keyPressed(const QString&,int,int)),
///           handler, SLOT(handleKeyPressed(const QString&,int,int)));
///   OvQArrowKeys::getIt()->addArrowKeyWidget(OvQArrowKeys::ROBOT_MODE, palette);
///
/// Every press is reported, automatic repeats included; isAutoRepeat() tells
/// whether the last key event was one, marked or known by its timestamp; an
/// unmarked release is reported once it is known to be real or a repeat
/// (OvQKeyRepeats). Each palette names the widget that
/// takes the keyboard for it (getFocusWidget()): a click on the palette gives
/// it the focus, and it becomes the palette's focus proxy when the palette is
/// polished. GUI thread only.
class OvQPaletteToolBar : public OvQToolBar, public OvQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  OvQPaletteToolBar(const QString &settingsGroup, QMainWindow *mainWindow,
                    const char *name = nullptr);
  ~OvQPaletteToolBar() override;

  /// Whether the last key event the palette received was an automatic
  /// repeat.
  virtual bool isAutoRepeat();
  /// The widget that takes the keyboard focus for the palette; may be null.
  virtual QWidget *getFocusWidget() = 0;

  bool isKeyAutoRepeat() override;
  int keyPressState() override;

public slots:
  /// Does nothing: a floating palette is docked by dragging it only.
  virtual void dock();
  /// Makes getFocusWidget() the palette's focus proxy, when there is one.
  virtual void polish();

signals:
  void keyPressed(const QString &text, int state, int key);
  void keyReleased(const QString &text, int state, int key);
  void focusChanged(bool hasFocus);

protected:
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

  /// Tells the key events' repeat pairs apart and passes them on (child).
  OvQKeyRepeats *myKeyRepeats;
};

#endif // OVQPALETTETOOLBAR_H
