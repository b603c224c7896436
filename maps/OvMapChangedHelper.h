#ifndef OVMAPCHANGEDHELPER_H
#define OVMAPCHANGEDHELPER_H

#include <list>

#include "OvLog.h"

class OvFunctor;

/// The two callback lists through which a map tells its users it changed:
/// the pre-map-changed callbacks run first, then the map-changed callbacks.
/// The lists do not own their functors. The helper takes no lock: its owner
/// (the map) serialises the calls.
class OvMapChangedHelper
{
public:
  OvMapChangedHelper();
  virtual ~OvMapChangedHelper();

  /// Calls every pre-map-changed functor, then every map-changed functor,
  /// each list front to back, logging each call at the callback log level.
  virtual void callMapChangedCallbacks();

  /// position 1 adds at the front, 2 at the back; any other position adds
  /// nothing and logs "Invalid position". A functor may be added twice.
  virtual void addMapChangedCB(OvFunctor *functor, int position = 2);
  /// Removes every entry holding that functor.
  virtual void removeMapChangedCB(OvFunctor *functor);
  virtual void addPreMapChangedCB(OvFunctor *functor, int position = 2);
  virtual void removePreMapChangedCB(OvFunctor *functor);

  virtual void setCallbackLogLevel(OvLog::LogLevel level);
  virtual OvLog::LogLevel getCallbackLogLevel() const;

protected:
  static bool addToList(std::list<OvFunctor *> &list, OvFunctor *functor,
                        int position);

  OvLog::LogLevel myMapChangedLogLevel;
  std::list<OvFunctor *> myMapChangedCBList;
  std::list<OvFunctor *> myPreMapChangedCBList;
};

#endif // OVMAPCHANGEDHELPER_H
