#ifndef OVQMAPID_H
#define OVQMAPID_H

#include <QString>

#include <string>

/// The value that names a map: a text and a null flag.
///
/// The null id ("no map") has an empty text, but so may a real id: only the
/// flag tells them apart. Ids are keys of sorted containers, where the null
/// id comes first.
class OvQMapId
{
public:
  /// The null id.
  OvQMapId();
  /// A null text gives the null id; any other text, the empty one included,
  /// a non-null id.
  explicit OvQMapId(const QString &text);
  OvQMapId(const OvQMapId &other);
  OvQMapId &operator=(const OvQMapId &other);
  ~OvQMapId();

  bool isNull() const;
  /// Never a null QString, so an id made from the text of the null id is a
  /// non-null id with an empty text.
  QString toString() const;
  QString text() const;
  /// The text that makes this id again through OvQMapId(const QString &): a
  /// null QString for the null id, toString() for any other. Ids handed on
  /// as texts (in signals and events) use it, so that the null id is never
  /// taken for a map whose name is empty.
  QString idText() const;

  static OvQMapId fromString(const QString &text);
  /// The id answered where there is no map.
  static const OvQMapId &nullId();

  bool operator==(const OvQMapId &other) const;
  bool operator!=(const OvQMapId &other) const;
  /// Null before every non-null id; non-null ids by QString comparison.
  bool operator<(const OvQMapId &other) const;

private:
  std::string myText;
  bool myIsNull;
};

#endif // OVQMAPID_H
