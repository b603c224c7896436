#ifndef OVQMAPPROTOTYPEMGR_H
#define OVQMAPPROTOTYPEMGR_H

#include "OvQDestroyable.h"

#include <QBitmap>
#include <QObject>
#include <QPixmap>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

class OvQCoordDataSubject;
class OvQMapCoordItem;
class QEvent;

/// The registry of the drawing types of a map or of a robot connection.
///
/// Each type has an item prototype (the map item that the items of the type
/// are cloned from), a subject prototype (the data that new subjects of the
/// type are copied from), a display name, a parent type that groups related
/// types, a description, a visibility (see Visibility) and two flags: whether
/// its items show the map's own data, and whether the type is active (takes
/// part in the legend and in the parent grouping). The registry owns both
/// prototypes from registration on; callers get pointers, never copies.
///
/// Every operation takes the registry's recursive lock, so it may be filled
/// and read from any thread. registeredTypeChange() is emitted on the
/// registry's own (GUI) thread through an event it posts to itself, after
/// the lock was released. The legend pixmaps are painted on the GUI thread
/// only. Owners that hand the registry to others end it with destroy().
class OvQMapPrototypeMgr : public QObject, public OvQDestroyable
{
  Q_OBJECT

public:
  /// Visibility of a type's items; the map view's preferences apply it.
  enum Visibility
  {
    /// Shown whatever the user chose.
    ALWAYS_ON = 0,
    /// Shown unless the user hid the type.
    DEFAULT_ON = 1,
    /// Hidden unless the user showed the type.
    DEFAULT_OFF = 2,
    /// Never shown; left out of the legend.
    ALWAYS_OFF = 3
  };

  /// Width and height of a legend pixmap, in pixels.
  static constexpr int PIXMAP_SIZE = 20;
  /// The size at which a prototype draws its shape into a legend pixmap.
  static constexpr int SHAPE_SIZE = 14;

  /// Posted to itself after a registration or removal: (type, registered).
  static constexpr int EMIT_REGISTERED_TYPE_CHANGE = 87324;
  /// Posted to itself by destroy(): emits destroyed() and disconnects all.
  static constexpr int EMIT_DISCONNECT_ALL = 87325;

  /// An empty registry with no parent and no name.
  OvQMapPrototypeMgr();
  /// Deletes every type record with its prototypes and pixmap.
  ~OvQMapPrototypeMgr() override;

  OvQMapPrototypeMgr(const OvQMapPrototypeMgr &) = delete;
  OvQMapPrototypeMgr &operator=(const OvQMapPrototypeMgr &) = delete;

  /// The visibility whose text ("AlwaysOn", "DefaultOn", "DefaultOff",
  /// "AlwaysOff") equals the text ignoring case; any other text is logged
  /// and gives DEFAULT_ON.
  static int toVisibility(const QString &text);
  /// The text of a visibility from 0 to 3; an empty text for any other.
  static QString toText(int visibility);

  /// Cuts every connection of the preferences of the item prototypes; clones
  /// share their prototype's preferences, so this cuts them off too.
  virtual void disconnectPrototypePrefs();
  /// Tells the receivers on the GUI thread that the registry goes, cuts
  /// them off there and deletes the registry later.
  void destroy() override;

  /// Registers the type, or replaces its record (the former prototypes are
  /// deleted). The registry takes both prototypes; at least one must be
  /// given, else nothing is stored and false is returned. A null or empty
  /// display name gives the type name. The item is made visible for the
  /// visibilities ALWAYS_ON and DEFAULT_ON and not visible for the other
  /// two. An active type with a parent type is announced with
  /// registeredTypeChange(type, true).
  virtual bool registerType(const QString &type, OvQMapCoordItem *itemPrototype,
                            OvQCoordDataSubject *subjectPrototype, const QString &display,
                            const QString &parentType, const QString &description,
                            int visibility, bool isMapDataItem, bool isActive);
  /// Removes the type and deletes its prototypes; announced with
  /// registeredTypeChange(type, false). False when it is not registered.
  virtual bool unregisterType(const QString &type);

  /// The active types in the order of their first registration.
  virtual QStringList registeredTypes();
  /// The inactive types in the order of their first registration.
  virtual QStringList inactiveTypes();

  /// The type's item prototype, kept by the registry; null when none.
  virtual OvQMapCoordItem *itemPrototype(const QString &type);
  /// The type's subject prototype, kept by the registry; null when none.
  virtual OvQCoordDataSubject *subjectPrototype(const QString &type);
  /// A null text for a type that is not registered.
  virtual QString toDisplay(const QString &type);
  virtual QString description(const QString &type);
  /// DEFAULT_ON for a type that is not registered.
  virtual int visibility(const QString &type);
  /// False for a type that is not registered.
  virtual bool isMapDataItem(const QString &type);
  /// False for a type that is not registered.
  virtual bool isActive(const QString &type);

  /// The type's legend pixmap, painted on first request by its item
  /// prototype; a null pixmap for a type without one. GUI thread only.
  virtual QPixmap pixmap(const QString &type);
  /// A copy of the pixmap with the check image drawn over it. GUI thread
  /// only.
  virtual QPixmap checkedPixmap(const QPixmap &pixmap);

  /// The active types registered under the parent type, in registration
  /// order.
  virtual QStringList subTypes(const QString &parentType);
  /// A null text for a type that is not registered or has no parent.
  virtual QString parentType(const QString &type);
  /// True when the type's parent groups more types than this one.
  virtual bool hasSiblings(const QString &type);
  /// The types under the type's parent, itself included; empty when it is
  /// alone there or has no parent.
  virtual QStringList siblings(const QString &type);

  /// Sets the texts of a parent type (later calls overwrite them); false for
  /// an empty parent name.
  virtual bool registerParentType(const QString &parentType, const QString &display,
                                  const QString &pluralDisplay);
  /// A null text for a parent type that was not registered.
  virtual QString parentDisplay(const QString &parentType);
  virtual QString parentPluralDisplay(const QString &parentType);

  /// The task list ids of the subject prototypes, each once, by type name.
  virtual QStringList registeredTaskListIds();

  /// Appends the name to the feedback types, also when it is there.
  virtual void registerFeedbackType(const QString &name);
  virtual QStringList registeredFeedbackTypes();

  /// A new legend pixmap drawn by the type's item prototype, or null when
  /// the type has none. Takes no lock of its own. GUI thread only.
  virtual QPixmap *createPixmap(const QString &type);
  /// A copy of the shared legend mask: a 17 pixel opaque square centred at
  /// (10, 9). GUI thread only.
  virtual QBitmap createMask();

  /// Lock and unlock the registry; the name says who locks, for diagnosis.
  virtual void lock(const char *name = nullptr);
  virtual void unlock(const char *name = nullptr);

signals:
  /// A type was registered (active, with a parent type) or unregistered.
  void registeredTypeChange(const QString &type, bool isRegistered);

protected:
  void customEvent(QEvent *event) override;

private:
  struct TypeRecord
  {
    OvQMapCoordItem *itemPrototype = nullptr;
    OvQCoordDataSubject *subjectPrototype = nullptr;
    std::string display;
    std::string parentType;
    std::string description;
    int visibility = DEFAULT_ON;
    bool isMapDataItem = false;
    bool isActive = false;
    QPixmap *pixmap = nullptr;
  };

  struct ParentRecord
  {
    std::string display;
    std::string pluralDisplay;
  };

  /// The record of the type, or null; the caller holds the lock.
  const TypeRecord *findRecord(const QString &type) const;
  /// Takes the type out of the sub-type list of the parent, dropping a list
  /// that becomes empty; the caller holds the lock.
  void removeSubType(const std::string &parentType, const QString &type);
  static void deleteRecord(TypeRecord &record);
  void postRegisteredTypeChange(const QString &type, bool isRegistered);

  QRecursiveMutex myMutex;
  QStringList myRegisteredTypes;
  std::map<std::string, TypeRecord> myTypeRecords;
  std::map<std::string, QStringList> mySubTypes;
  std::map<std::string, ParentRecord> myParentTypes;
  QStringList myInactiveTypes;
  QStringList myFeedbackTypes;
};

#endif // OVQMAPPROTOTYPEMGR_H
