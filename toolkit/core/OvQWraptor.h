#ifndef OVQWRAPTOR_H
#define OVQWRAPTOR_H

#include <QObject>
#include <QString>

class OvFunctor;

/// A small Qt object whose slot calls a functor of the base runtime, so that
/// a functor can be attached to a Qt signal. The wraptor owns its functor and
/// deletes it with itself unless the functor was detached first.
///
/// The object whose signal is connected is handed to the functor as the
/// sender when the functor takes one (an OvFunctor1<QObject*> or one of its
/// descendants); any other functor is called through its plain invoke().
class OvQWraptor : public QObject
{
  Q_OBJECT

public:
  /// Takes ownership of the functor; neither argument may be null for the
  /// wraptor to do anything useful, but a null functor makes every call a
  /// no-op.
  OvQWraptor(QObject *object, OvFunctor *functor);
  ~OvQWraptor() override;

  /// The object whose signal this wraptor serves.
  QObject *getObject() const { return myObject; }
  /// The owned functor, or null after detachFunctor().
  OvFunctor *getFunctor() const { return myFunctor; }
  /// Gives the functor back to the caller: the wraptor forgets it and no
  /// longer deletes or calls it. Returns the functor.
  OvFunctor *detachFunctor();

public slots:
  /// Calls the functor with the sender when it takes one, else with no
  /// arguments; nothing without a functor.
  virtual void invoke();

protected:
  /// The call every typed slot makes: the functor gets the sender and the
  /// signal's arguments when it is a Typed, else its plain invoke(); nothing
  /// without a functor. Typed needs to be complete where this is used.
  template <typename Typed, typename... Args>
  void invokeAs(const Args &...args)
  {
    if (myFunctor == nullptr)
      return;
    Typed *typed = dynamic_cast<Typed *>(myFunctor);
    if (typed != nullptr)
      typed->invoke(myObject, args...);
    else
      invokePlain();
  }

  /// The functor's invoke() with no arguments.
  void invokePlain();

  QObject *myObject;
  OvFunctor *myFunctor;
};

/// Wraptor of a signal carrying a bool.
class OvQBoolWraptor : public OvQWraptor
{
  Q_OBJECT

public:
  using OvQWraptor::OvQWraptor;
  using OvQWraptor::invoke;

public slots:
  virtual void invoke(bool value);
};

/// Wraptor of a signal carrying an int.
class OvQIntWraptor : public OvQWraptor
{
  Q_OBJECT

public:
  using OvQWraptor::OvQWraptor;
  using OvQWraptor::invoke;

public slots:
  virtual void invoke(int value);
};

/// Wraptor of a signal carrying a text.
class OvQStringWraptor : public OvQWraptor
{
  Q_OBJECT

public:
  using OvQWraptor::OvQWraptor;
  using OvQWraptor::invoke;

public slots:
  virtual void invoke(const QString &value);
};

#endif // OVQWRAPTOR_H
