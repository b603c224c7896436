#include "OvQMapKeys.h"

#include "OvQUserPrefs.h"

OvQMapKeys *OvQMapKeys::getIt()
{
  // Made once, on first use, by whichever thread asks first.
  static OvQMapKeys keys;
  return &keys;
}

QString OvQMapKeys::toKey(const QString &name) const
{
  return QLatin1Char('/') + OvQUserPrefs::escapeName(name);
}
