#ifndef OVQFUNCTORIMPL_H
#define OVQFUNCTORIMPL_H

#include <QString>

#include <map>

#include "OvFunctor.h"

class QObject;

/// Attaches functors of the base runtime to the Qt signals of one object.
///
/// Every connection gets its own wraptor (a small Qt object whose slot calls
/// the functor), kept under the signal's name so that it can be found and
/// removed again. Signal names are Qt's SIGNAL() texts ("2toggled(bool)") and
/// are kept as given: disconnect with the same text that was connected.
///
/// Ownership: a functor handed to a connecting operation belongs to its
/// wraptor from the call on, whatever the result; a failed connection deletes
/// it. Hand each functor object to one connecting call only. Disconnecting
/// can give the functor back (detach) instead of deleting it.
///
/// Usually embedded as a second base of the object itself; the object is not
/// owned. GUI thread only.
class OvQFunctorImpl
{
public:
  /// Argument kinds for connect(), as a bit set.
  enum ArgTypes
  {
    INT_ARG = 1,
    BOOL_ARG = 2,
    STRING_ARG = 4
  };

  explicit OvQFunctorImpl(QObject *obj);
  /// Disconnects every wraptor and deletes it with its functor.
  virtual ~OvQFunctorImpl();

  OvQFunctorImpl(const OvQFunctorImpl &) = delete;
  OvQFunctorImpl &operator=(const OvQFunctorImpl &) = delete;

  /// Connects the signal to a wraptor that calls the functor with no
  /// arguments, or with the object alone when it takes one.
  virtual bool connectSignal(const char *signalName, OvFunctor *functor);
  /// Connects the signal to a wraptor that calls invoke(object).
  virtual bool connectSignal(const char *signalName, OvFunctor1<QObject *> *functor);

  /// Removes the first connection of the signal to this functor, or every
  /// connection of the signal when the functor is null. The functor is
  /// deleted with true, otherwise handed back to the caller. True when a Qt
  /// connection was undone.
  virtual bool disconnectSignal(const char *signalName, OvFunctor *functor, bool deleteFunctor);
  /// Removes every connection of the signal (of every signal when the name is
  /// null), deleting the functors unless keepFunctors.
  virtual bool disconnectAll(const char *signalName, bool keepFunctors);
  /// Removes every connection to the functor, of any signal; with a null
  /// functor, every connection at all (the functors deleted).
  virtual bool disconnectFunctor(OvFunctor *functor, bool keepFunctor);
  /// Whether the signal is connected to the functor.
  virtual bool isConnected(const char *signalName, OvFunctor *functor);

  /// Connects through the wraptor that passes the signal's argument when the
  /// functor takes one of the kinds set in types (ArgTypes: bool, then int,
  /// then text) and the signal carries it; otherwise as connectSignal().
  virtual bool connect(const char *signalName, OvFunctor *functor, unsigned types);
  /// Calls invoke(object, value) with the signal's bool.
  virtual bool connectBool(const char *signalName, OvFunctor2<QObject *, bool> *functor);
  /// Calls invoke(object, value) with the signal's int.
  virtual bool connectInt(const char *signalName, OvFunctor2<QObject *, int> *functor);
  /// Calls invoke(object, text) with a copy of the signal's text.
  virtual bool connectString(const char *signalName, OvFunctor2<QObject *, QString> *functor);

  /// The common end of every connecting operation: connects the object's
  /// signal to the wraptor's slot and keeps the wraptor under the signal's
  /// name after any others of that name. When the connection fails (or an
  /// argument is null) the wraptor is deleted, and the functor with it.
  virtual bool addWraptor(const char *signalName, OvFunctor *functor, QObject *wraptor,
                          const char *slotName);

  /// The object whose signals are connected.
  QObject *getObject() const { return myObject; }

protected:
  typedef std::multimap<QString, QObject *> WraptorMap;

  /// Whether the object has the signal and its arguments can feed the slot
  /// (given without the SLOT() prefix, e.g. "invoke(bool)"). Lets a typed
  /// attempt step aside before it would consume the functor.
  bool signalFits(const char *signalName, const char *slotSignature) const;

  /// Undoes one entry: disconnects the object from the wraptor (the given
  /// signal, or every signal with null), detaches the functor when asked and
  /// deletes the wraptor. Whether Qt had a connection to undo.
  bool dropWraptor(const char *signalName, QObject *wraptor, bool keepFunctor);

  QObject *myObject;
  WraptorMap *myWraptors;
};

#endif // OVQFUNCTORIMPL_H
