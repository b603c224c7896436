#include "OvQWraptor.h"

#include "OvFunctor.h"

OvQWraptor::OvQWraptor(QObject *object, OvFunctor *functor)
  : QObject(nullptr), myObject(object), myFunctor(functor)
{
}

OvQWraptor::~OvQWraptor()
{
  delete myFunctor;
  myFunctor = nullptr;
}

OvFunctor *OvQWraptor::detachFunctor()
{
  OvFunctor *functor = myFunctor;
  myFunctor = nullptr;
  return functor;
}

void OvQWraptor::invoke()
{
  // Every functor that takes the sender derives from the one-argument
  // interface, so this one test covers the typed functors as well when they
  // end up on a signal without an argument.
  invokeAs<OvFunctor1<QObject *>>();
}

void OvQWraptor::invokePlain()
{
  myFunctor->invoke();
}

void OvQBoolWraptor::invoke(bool value)
{
  invokeAs<OvFunctor2<QObject *, bool>>(value);
}

void OvQIntWraptor::invoke(int value)
{
  invokeAs<OvFunctor2<QObject *, int>>(value);
}

void OvQStringWraptor::invoke(const QString &value)
{
  invokeAs<OvFunctor2<QObject *, QString>>(value);
}
