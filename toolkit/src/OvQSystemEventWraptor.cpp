/*
 * Passes a signal's sender and arguments on to a stored functor. Each overload tries the one
 * functor type that matches its own arguments and otherwise falls back to invoke() without
 * arguments; with no functor it does nothing.
 */
#include "OvQSystemEventWraptor.h"

#include "OvFunctor.h"

void OvQSystemEventWraptor::invoke(bool value)
{
  if (myFunctor == nullptr)
    return;
  OvFunctor2<QObject *, bool> *typed = dynamic_cast<OvFunctor2<QObject *, bool> *>(myFunctor);
  if (typed != nullptr)
    typed->invoke(myObject, value);
  else
    myFunctor->invoke();
}

void OvQSystemEventWraptor::invoke(QPoint point, int a, int b)
{
  if (myFunctor == nullptr)
    return;
  OvFunctor4<QObject *, QPoint, int, int> *typed =
      dynamic_cast<OvFunctor4<QObject *, QPoint, int, int> *>(myFunctor);
  if (typed != nullptr)
    typed->invoke(myObject, point, a, b);
  else
    myFunctor->invoke();
}

void OvQSystemEventWraptor::invoke(const QString &text, int a, int b)
{
  if (myFunctor == nullptr)
    return;
  // A functor for other argument types, such as QObject * and bool, fails this cast and is run
  // without the text and numbers.
  OvFunctor4<QObject *, QString, int, int> *typed =
      dynamic_cast<OvFunctor4<QObject *, QString, int, int> *>(myFunctor);
  if (typed != nullptr)
    typed->invoke(myObject, QString(text), a, b);
  else
    myFunctor->invoke();
}
