#include "OvQFunctorImpl.h"

#include "OvQAssert.h"
#include "OvQWraptor.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

namespace {
/// The functor a wraptor holds, or null for a wraptor of another kind.
OvFunctor *functorOf(QObject *wraptor)
{
  OvQWraptor *typed = qobject_cast<OvQWraptor *>(wraptor);
  return (typed != nullptr) ? typed->getFunctor() : nullptr;
}
}

OvQFunctorImpl::OvQFunctorImpl(QObject *obj)
  : myObject(obj), myWraptors(new WraptorMap)
{
  OVQ_ASSERT(obj);
}

OvQFunctorImpl::~OvQFunctorImpl()
{
  disconnectAll(nullptr, false);
  delete myWraptors;
  myWraptors = nullptr;
}

bool OvQFunctorImpl::connectSignal(const char *signalName, OvFunctor *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  return addWraptor(signalName, functor, new OvQWraptor(myObject, functor), "1invoke()");
}

bool OvQFunctorImpl::connectSignal(const char *signalName, OvFunctor1<QObject *> *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  // The plain wraptor recognises a functor that takes the sender.
  return addWraptor(signalName, functor, new OvQWraptor(myObject, functor), "1invoke()");
}

bool OvQFunctorImpl::connectBool(const char *signalName, OvFunctor2<QObject *, bool> *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  return addWraptor(signalName, functor, new OvQBoolWraptor(myObject, functor), "1invoke(bool)");
}

bool OvQFunctorImpl::connectInt(const char *signalName, OvFunctor2<QObject *, int> *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  return addWraptor(signalName, functor, new OvQIntWraptor(myObject, functor), "1invoke(int)");
}

bool OvQFunctorImpl::connectString(const char *signalName, OvFunctor2<QObject *, QString> *functor)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;
  return addWraptor(signalName, functor, new OvQStringWraptor(myObject, functor),
                    "1invoke(const QString &)");
}

bool OvQFunctorImpl::connect(const char *signalName, OvFunctor *functor, unsigned types)
{
  OVQ_ASSERT(signalName);
  if (functor == nullptr)
    return false;

  // A typed attempt that fails deletes the functor, so it is made only when
  // the signal can carry the value; a signal without it (or with another)
  // gets the plain wraptor below with the functor still alive.
  if ((types & BOOL_ARG) != 0)
  {
    OvFunctor2<QObject *, bool> *typed = dynamic_cast<OvFunctor2<QObject *, bool> *>(functor);
    if (typed != nullptr && signalFits(signalName, "invoke(bool)"))
      return connectBool(signalName, typed);
  }
  if ((types & INT_ARG) != 0)
  {
    OvFunctor2<QObject *, int> *typed = dynamic_cast<OvFunctor2<QObject *, int> *>(functor);
    if (typed != nullptr && signalFits(signalName, "invoke(int)"))
      return connectInt(signalName, typed);
  }
  if ((types & STRING_ARG) != 0)
  {
    OvFunctor2<QObject *, QString> *typed = dynamic_cast<OvFunctor2<QObject *, QString> *>(functor);
    if (typed != nullptr && signalFits(signalName, "invoke(QString)"))
      return connectString(signalName, typed);
  }

  OvFunctor1<QObject *> *withSender = dynamic_cast<OvFunctor1<QObject *> *>(functor);
  if (withSender != nullptr)
    return connectSignal(signalName, withSender);
  return connectSignal(signalName, functor);
}

bool OvQFunctorImpl::addWraptor(const char *signalName, OvFunctor *functor, QObject *wraptor,
                                const char *slotName)
{
  bool ok = OVQ_ASSERT(signalName);
  ok = OVQ_ASSERT(functor) && ok;
  ok = OVQ_ASSERT(wraptor) && ok;
  ok = OVQ_ASSERT(slotName) && ok;
  if (!ok)
  {
    // The functor went to the wraptor with the call; nothing else will free
    // either of them.
    delete wraptor;
    return false;
  }

  bool connected = static_cast<bool>(QObject::connect(myObject, signalName, wraptor, slotName));
  if (connected)
    myWraptors->emplace_hint(myWraptors->upper_bound(QString::fromLatin1(signalName)),
                             QString::fromLatin1(signalName), wraptor);
  else
    delete wraptor;
  return connected;
}

bool OvQFunctorImpl::dropWraptor(const char *signalName, QObject *wraptor, bool keepFunctor)
{
  bool disconnected = QObject::disconnect(myObject, signalName, wraptor, nullptr);
  if (keepFunctor)
  {
    OvQWraptor *typed = qobject_cast<OvQWraptor *>(wraptor);
    if (typed != nullptr)
      typed->detachFunctor();
  }
  delete wraptor;
  return disconnected;
}

bool OvQFunctorImpl::disconnectSignal(const char *signalName, OvFunctor *functor,
                                      bool deleteFunctor)
{
  OVQ_ASSERT(signalName);
  if (signalName == nullptr)
    return false;

  const QString name = QString::fromLatin1(signalName);
  const QByteArray key = name.toLatin1();
  bool result = false;
  auto it = myWraptors->lower_bound(name);
  while (it != myWraptors->end() && it->first == name)
  {
    QObject *wraptor = it->second;
    if (functor != nullptr && functorOf(wraptor) != functor)
    {
      ++it;
      continue;
    }
    it = myWraptors->erase(it);
    if (dropWraptor(key.constData(), wraptor, !deleteFunctor))
      result = true;
    if (functor != nullptr)
      break;
  }
  return result;
}

bool OvQFunctorImpl::disconnectAll(const char *signalName, bool keepFunctors)
{
  bool result = false;
  if (signalName == nullptr)
  {
    while (!myWraptors->empty())
    {
      auto it = myWraptors->begin();
      QObject *wraptor = it->second;
      myWraptors->erase(it);
      if (dropWraptor(nullptr, wraptor, keepFunctors))
        result = true;
    }
    return result;
  }

  const QString name = QString::fromLatin1(signalName);
  auto it = myWraptors->lower_bound(name);
  while (it != myWraptors->end() && it->first == name)
  {
    QObject *wraptor = it->second;
    it = myWraptors->erase(it);
    if (dropWraptor(signalName, wraptor, keepFunctors))
      result = true;
  }
  return result;
}

bool OvQFunctorImpl::disconnectFunctor(OvFunctor *functor, bool keepFunctor)
{
  if (functor == nullptr)
    return disconnectAll(nullptr, false);

  bool result = false;
  auto it = myWraptors->begin();
  while (it != myWraptors->end())
  {
    QObject *wraptor = it->second;
    if (functorOf(wraptor) != functor)
    {
      ++it;
      continue;
    }
    const QByteArray key = it->first.toLatin1();
    it = myWraptors->erase(it);
    if (dropWraptor(key.constData(), wraptor, keepFunctor))
      result = true;
  }
  return result;
}

bool OvQFunctorImpl::isConnected(const char *signalName, OvFunctor *functor)
{
  OVQ_ASSERT(signalName);
  if (!OVQ_ASSERT(functor) || signalName == nullptr)
    return false;

  const QString name = QString::fromLatin1(signalName);
  for (auto it = myWraptors->lower_bound(name); it != myWraptors->end() && it->first == name; ++it)
    if (functorOf(it->second) == functor)
      return true;
  return false;
}

bool OvQFunctorImpl::signalFits(const char *signalName, const char *slotSignature) const
{
  if (myObject == nullptr || signalName == nullptr || slotSignature == nullptr
      || signalName[0] != '2')
    return false;
  const QByteArray signal = QMetaObject::normalizedSignature(signalName + 1);
  if (myObject->metaObject()->indexOfSignal(signal.constData()) < 0)
    return false;
  const QByteArray slot = QMetaObject::normalizedSignature(slotSignature);
  return QMetaObject::checkConnectArgs(signal.constData(), slot.constData());
}
