#ifndef OVQHASPARAMS_H
#define OVQHASPARAMS_H

#include "OvConfigArg.h"

#include <list>

/// Implemented by objects that carry a list of typed parameters.
class OvQHasParams
{
public:
  virtual ~OvQHasParams() = default;

  /// The object's own parameter list (not a copy); null when the object has
  /// no parameters. A value changed in place counts once it is announced
  /// (setParamsChanged(true) or notifyParamsChanged): a string value is then
  /// held in the form a map info line carries, and a save never writes
  /// another text than the one held.
  virtual std::list<OvConfigArg> *params() = 0;
  /// Whether the parameters were edited since the flag was last cleared.
  virtual bool isParamsChanged() = 0;
  /// Tells the object's observers that its parameters changed.
  virtual void notifyParamsChanged(bool changed) = 0;
  virtual void setParamsChanged(bool changed) = 0;
  /// Appends a copy of the parameter.
  virtual bool addParam(const OvConfigArg &arg) = 0;
  /// Records that the parameter values were loaded from the map; objects
  /// that act on it override this.
  virtual void setParamsLoaded(bool loaded) { (void) loaded; }
};

#endif // OVQHASPARAMS_H
