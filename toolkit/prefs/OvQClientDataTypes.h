#ifndef OVQCLIENTDATATYPES_H
#define OVQCLIENTDATATYPES_H

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

/// The table of the data types the client can ask a robot server for.
///
/// Each kind of live robot data has a fixed key ("robotData", "mapData" ...)
/// that names the toolkit's data subject and producer, the request interval
/// kept in the client connection preferences and the rows of the advanced
/// connection page. The table lists the standard keys and says how each is
/// shown and whether its request interval is a user preference. A key that
/// is not standard is a custom data type, such as a drawing a server
/// announces.
///
/// One instance, made on first use and filled completely in its constructor;
/// after that it is only read, so the lookups take no lock and may be called
/// from any thread. Keys compare exactly (case-sensitive).
class OvQClientDataTypes : public QObject
{
  Q_OBJECT

public:
  /// The single instance; deleted when the application object goes.
  static OvQClientDataTypes *getIt();

  ~OvQClientDataTypes() override;

  /// The standard keys in table order.
  virtual QStringList getDataTypeList() const;
  /// A null text for an empty key; the display name of a key in the table;
  /// otherwise the key itself, which tells the caller the table does not
  /// know it.
  virtual QString getDisplayName(const QString &key) const;
  /// Whether the data is not requested at a user-chosen interval: true for
  /// an empty key, the table's flag for a key in it, false otherwise.
  virtual bool isIntervalFixed(const QString &key) const;
  /// Whether the key is not empty and not a standard key.
  virtual bool isCustomDataType(const QString &key) const;

private:
  OvQClientDataTypes();
  static void deleteIt();

  struct Data;
  std::unique_ptr<Data> myDataTypes;

  static std::atomic<OvQClientDataTypes *> ourInstance;
};

#endif // OVQCLIENTDATATYPES_H
