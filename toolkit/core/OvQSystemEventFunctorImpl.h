#ifndef OVQSYSTEMEVENTFUNCTORIMPL_H
#define OVQSYSTEMEVENTFUNCTORIMPL_H

#include <QPoint>
#include <QString>

#include "OvQFunctorImpl.h"

class QWidget;

/// Base, beside QWidget, of the widgets that re-emit their mouse, key and
/// focus input as Qt signals (mouseEntered(), focusChanged(bool),
/// mousePressed(QPoint,int,int), keyPressed(const QString&,int,int) ...), so
/// that input handlers can attach functors to those signals by name.
///
/// Derive from QWidget first: the adapter's destructor still disconnects
/// from the widget's QObject part.
class OvQSystemEventFunctorImpl : public OvQFunctorImpl
{
public:
  explicit OvQSystemEventFunctorImpl(QWidget *widget);
  ~OvQSystemEventFunctorImpl() override;

  /// A point or key functor gets the wraptor that passes the signal's values
  /// when the signal carries them; anything else as the base class does.
  bool connectSignal(const char *signalName, OvFunctor *functor) override;
  /// Calls invoke(widget) on every emission.
  bool connectSignal(const char *signalName, OvFunctor1<QObject *> *functor) override;

  /// Whether the last key event the widget passed on was an automatic
  /// repeat, marked or known by its timestamp (OvQKeyRepeats); key handlers
  /// tell a held key from a new press by it.
  virtual bool isKeyAutoRepeat() = 0;
  /// The modifier state the real press behind the last key event the widget
  /// passed on came with (OvQKeyRepeats::pressState): a handler that does
  /// something of its own with a key held with certain modifiers lets its
  /// repeats do only what its press did.
  virtual int keyPressState() = 0;

  /// A signal with a bool: an OvFunctor2<QObject*, bool> gets (widget,
  /// value), any other functor its plain invoke().
  virtual bool connectFocus(const char *signalName, OvFunctor *functor);
  /// A signal (QPoint, int, int): an OvFunctor4<QObject*, QPoint, int, int>
  /// gets (widget, point, a, b), any other functor its plain invoke().
  virtual bool connectPoint(const char *signalName, OvFunctor *functor);
  /// A signal (const QString&, int, int): an OvFunctor4<QObject*, QString,
  /// int, int> gets (widget, text, a, b), any other its plain invoke().
  virtual bool connectText(const char *signalName, OvFunctor *functor);
};

#endif // OVQSYSTEMEVENTFUNCTORIMPL_H
