#ifndef OVQSYSTEMEVENTWRAPTOR_H
#define OVQSYSTEMEVENTWRAPTOR_H

#include <QPoint>
#include <QString>

#include "OvQWraptor.h"

/// Wraptor for the input signals of widgets. Its four slots cover the four
/// shapes those signals take: none, a bool (focus), a point with two ints
/// (mouse and wheel) and a text with two ints (keys). A functor whose type
/// does not match the slot is called through its plain invoke().
class OvQSystemEventWraptor : public OvQWraptor
{
  Q_OBJECT

public:
  using OvQWraptor::OvQWraptor;
  using OvQWraptor::invoke;

public slots:
  /// Calls an OvFunctor2<QObject*, bool> with (object, value).
  virtual void invoke(bool value);
  /// Calls an OvFunctor4<QObject*, QPoint, int, int> with (object, point, a, b).
  virtual void invoke(QPoint point, int a, int b);
  /// Calls an OvFunctor4<QObject*, QString, int, int> with (object, text, a, b).
  virtual void invoke(const QString &text, int a, int b);
};

#endif // OVQSYSTEMEVENTWRAPTOR_H
