#ifndef OVQMAPKEYS_H
#define OVQMAPKEYS_H

#include <QString>

#include <atomic>

/// Turns the names of map item types and scan types into settings keys and
/// back.
///
/// A name may come from a map file or a robot server, so it is escaped before
/// it becomes a key: "/", "|", "\\" and "%" are percent-encoded and a name can
/// never reach another key or group. Names without those characters keep
/// their plain key ("/" followed by the name).
///
/// The one instance is made on first use and deleted when the application
/// object goes; a later getIt() then makes a new one.
class OvQMapKeys
{
public:
  /// The one instance, made on first use by whichever thread asks first.
  static OvQMapKeys *getIt();

  /// Logs "OvQMapKeys::~OvQMapKeys()".
  virtual ~OvQMapKeys();

  /// "/" followed by the (escaped) name.
  virtual QString toKey(const QString &name) const;
  /// The key without its first character, whatever that is, unescaped: the
  /// name toKey() was given.
  virtual QString fromKey(const QString &key) const;

  OvQMapKeys(const OvQMapKeys &) = delete;
  OvQMapKeys &operator=(const OvQMapKeys &) = delete;

protected:
  OvQMapKeys();

private:
  /// The application's post routine: deletes the instance.
  static void deleteIt();

  static std::atomic<OvQMapKeys *> ourIt;
};

#endif // OVQMAPKEYS_H
