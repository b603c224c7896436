/*
 * Attaches functors to a widget's input signals by name. The generic connectSignal() looks at the
 * functor's dynamic type and the signal's arguments, then routes to connectPoint(), connectText(),
 * the sender overload or the base class. The connect methods defined here wrap the functor in a
 * new OvQSystemEventWraptor for myObject and hand both to addWraptor(), with the slot whose
 * arguments suit the signal.
 */
#include "OvQSystemEventFunctorImpl.h"

#include "OvQAssert.h"
#include "OvQSystemEventWraptor.h"

#include <QWidget>

OvQSystemEventFunctorImpl::OvQSystemEventFunctorImpl(QWidget *widget)
  : OvQFunctorImpl(widget)
{
}

OvQSystemEventFunctorImpl::~OvQSystemEventFunctorImpl() = default;

bool OvQSystemEventFunctorImpl::connectSignal(const char *signalName, OvFunctor *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;

  // As in connect(): a typed attempt that fails takes the functor with it,
  // so it is made only where the signal carries the values.
  OvFunctor4<QObject *, QPoint, int, int> *point =
      dynamic_cast<OvFunctor4<QObject *, QPoint, int, int> *>(functor);
  // A point functor on a signal without those values, such as mouseEntered(), fails the second
  // test and falls through to the sender test, so it is called with the widget alone.
  if (point != nullptr && signalFits(signalName, "invoke(QPoint,int,int)"))
    return connectPoint(signalName, functor);
  OvFunctor4<QObject *, QString, int, int> *text =
      dynamic_cast<OvFunctor4<QObject *, QString, int, int> *>(functor);
  if (text != nullptr && signalFits(signalName, "invoke(QString,int,int)"))
    return connectText(signalName, functor);

  OvFunctor1<QObject *> *withSender = dynamic_cast<OvFunctor1<QObject *> *>(functor);
  if (withSender != nullptr)
    return connectSignal(signalName, withSender);
  return OvQFunctorImpl::connectSignal(signalName, functor);
}

bool OvQSystemEventFunctorImpl::connectSignal(const char *signalName,
                                              OvFunctor1<QObject *> *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  // The leading 1 is the mark Qt's SLOT() macro puts before a slot's signature; the string must
  // keep it to name a slot.
  return addWraptor(signalName, functor, new OvQSystemEventWraptor(myObject, functor),
                    "1invoke()");
}

bool OvQSystemEventFunctorImpl::connectFocus(const char *signalName, OvFunctor *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  // The generic connectSignal() above has no branch that leads here.
  return addWraptor(signalName, functor, new OvQSystemEventWraptor(myObject, functor),
                    "1invoke(bool)");
}

bool OvQSystemEventFunctorImpl::connectPoint(const char *signalName, OvFunctor *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  return addWraptor(signalName, functor, new OvQSystemEventWraptor(myObject, functor),
                    "1invoke(QPoint, int, int)");
}

bool OvQSystemEventFunctorImpl::connectText(const char *signalName, OvFunctor *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  return addWraptor(signalName, functor, new OvQSystemEventWraptor(myObject, functor),
                    "1invoke(const QString &, int, int)");
}
