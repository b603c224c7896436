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
  if (myFunctor == nullptr)
    return;
  // Every functor that takes the sender derives from the one-argument
  // interface, so this one test covers the typed functors as well when they
  // end up on a signal without an argument.
  OvFunctor1<QObject *> *withSender = dynamic_cast<OvFunctor1<QObject *> *>(myFunctor);
  if (withSender != nullptr)
    withSender->invoke(myObject);
  else
    myFunctor->invoke();
}

void OvQBoolWraptor::invoke(bool value)
{
  if (myFunctor == nullptr)
    return;
  OvFunctor2<QObject *, bool> *typed = dynamic_cast<OvFunctor2<QObject *, bool> *>(myFunctor);
  if (typed != nullptr)
    typed->invoke(myObject, value);
  else
    myFunctor->invoke();
}

void OvQIntWraptor::invoke(int value)
{
  if (myFunctor == nullptr)
    return;
  OvFunctor2<QObject *, int> *typed = dynamic_cast<OvFunctor2<QObject *, int> *>(myFunctor);
  if (typed != nullptr)
    typed->invoke(myObject, value);
  else
    myFunctor->invoke();
}

void OvQStringWraptor::invoke(const QString &value)
{
  if (myFunctor == nullptr)
    return;
  OvFunctor2<QObject *, QString> *typed = dynamic_cast<OvFunctor2<QObject *, QString> *>(myFunctor);
  if (typed != nullptr)
    typed->invoke(myObject, QString(value));
  else
    myFunctor->invoke();
}
