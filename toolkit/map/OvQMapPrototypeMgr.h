#ifndef OVQMAPPROTOTYPEMGR_H
#define OVQMAPPROTOTYPEMGR_H

#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

class OvQCoordDataSubject;

/// The registry of a map's drawing types.
///
/// Each type has an item prototype (the drawing item that new items of the
/// type are made from), a subject prototype (the model object of the type,
/// carrying its task list information), display texts, a visibility and a
/// parent type. The manager owns both prototypes. Every operation takes the
/// manager's own lock, so the map view's threads may ask it too.
class OvQMapPrototypeMgr : public QObject
{
  Q_OBJECT

public:
  /// Visibility of a type's items.
  enum Visibility
  {
    ALWAYS_ON = 0,
    DEFAULT_ON = 1,
    DEFAULT_OFF = 2,
    ALWAYS_OFF = 3
  };

  OvQMapPrototypeMgr();
  ~OvQMapPrototypeMgr() override;

  OvQMapPrototypeMgr(const OvQMapPrototypeMgr &) = delete;
  OvQMapPrototypeMgr &operator=(const OvQMapPrototypeMgr &) = delete;

  /// Takes ownership of both prototypes (either may be null). Registering a
  /// type again replaces its entry and releases the former prototypes.
  virtual bool registerType(const QString &type, QObject *itemPrototype,
                            OvQCoordDataSubject *subjectPrototype, const QString &display,
                            const QString &description, const QString &secondText,
                            int visibility, const QString &parentType, bool flag);
  /// Removes the type and releases its prototypes; false for a type that is
  /// not registered.
  virtual bool unregisterType(const QString &type);

  /// Registers a type that groups others (its sub-types name it as parent)
  /// with its display names; it holds no prototypes.
  bool registerParentType(const QString &type, const QString &display,
                          const QString &pluralDisplay);
  QString parentDisplay(const QString &parentType);
  QString parentPluralDisplay(const QString &parentType);

  /// The drawing layer of a registered type's items; OvQ::NULL_LAYER_ID when
  /// none was given or the type is not registered.
  void setLayer(const QString &type, int layer);
  int layer(const QString &type);

  bool isRegistered(const QString &type);
  /// The model object of the type, or null; the manager keeps it.
  virtual OvQCoordDataSubject *subjectPrototype(const QString &type);
  /// The drawing item of the type, or null; the manager keeps it.
  virtual QObject *itemPrototype(const QString &type);
  /// A null text for a type that is not registered.
  QString parentType(const QString &type);
  /// DEFAULT_ON for a type that is not registered.
  virtual int visibility(const QString &type);
  /// A null text for a type that is not registered.
  virtual QString toDisplay(const QString &type);
  virtual QString description(const QString &type);
  /// The types registered with that parent, in the order registered.
  QStringList subTypes(const QString &parentType);
  /// Every registered type, in the order registered.
  virtual QStringList types();

  /// "AlwaysOn", "DefaultOn", "DefaultOff" or "AlwaysOff" to its value;
  /// any other text gives DEFAULT_ON.
  static int toVisibility(const QString &text);
  static QString visibilityText(int visibility);

  /// Cuts every connection that the preferences objects of the item
  /// prototypes have as senders. Takes no lock.
  void disconnectPrototypePrefs();

signals:
  void typeRegistered(const QString &type);
  /// The type is no longer registered.
  void typeUnregistered(const QString &type);

private:
  struct Entry
  {
    QObject *itemPrototype = nullptr;
    OvQCoordDataSubject *subjectPrototype = nullptr;
    std::string display;
    std::string description;
    std::string secondText;
    int visibility = DEFAULT_ON;
    std::string parentType;
    bool hasParent = false;
    bool flag = false;
    int layer = -100;
  };

  static void releasePrototypes(Entry &entry);
  /// The preferences object of an item prototype, or null.
  static QObject *prototypePrefs(QObject *itemPrototype);

  struct ParentEntry
  {
    std::string display;
    std::string pluralDisplay;
  };

  QRecursiveMutex myMutex;
  std::map<std::string, Entry> myEntries;
  std::map<std::string, ParentEntry> myParents;
  std::vector<std::string> myOrder;
};

#endif // OVQMAPPROTOTYPEMGR_H
