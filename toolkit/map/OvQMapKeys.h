#ifndef OVQMAPKEYS_H
#define OVQMAPKEYS_H

#include <QString>

/// Turns the names of map item types and scan types into settings keys.
///
/// A name may come from a map file or a robot server, so it is escaped before
/// it becomes a key: "/", "|", "\\" and "%" are percent-encoded and a name can
/// never reach another key or group. Names without those characters keep
/// their plain key.
class OvQMapKeys
{
public:
  /// The one instance, made on first use.
  static OvQMapKeys *getIt();

  /// "/" followed by the (escaped) name.
  QString toKey(const QString &name) const;

  OvQMapKeys(const OvQMapKeys &) = delete;
  OvQMapKeys &operator=(const OvQMapKeys &) = delete;

private:
  OvQMapKeys() = default;
};

#endif // OVQMAPKEYS_H
