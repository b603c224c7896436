#ifndef OVQMAPINFO_H
#define OVQMAPINFO_H

#include "OvQArgInfo.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <string>

class OvArgumentBuilder;
class OvQCoordDataSubject;
class OvQMapCoordItem;
class OvQMapItemUserPrefs;
class OvQMapPrototypeMgr;

/// The common base of the parsers of a map's object type lines (goal, dock,
/// location, boundary and sector types). A line names one type of one map
/// object kind; the kind parser registers it with the map data's prototype
/// manager under the kind as its parent type, and writes a registered type
/// back into a line.
///
/// This class holds what every kind shares: the parameters "Name", "Label",
/// "Desc", "Vis", "IsData", "NameRequired" and the four task-list
/// parameters, the colour and visibility forms, the task-list settings of a
/// type's subject prototype, and the line writer, which leaves out every
/// parameter that equals its default.
///
/// Colours are parsed as unsigned 32-bit numbers ("0x" hexadecimal, a
/// leading "0" octal, else decimal) and handed out opaque: the items draw
/// with them, and only the red, green and blue parts count when a colour is
/// compared with its default.
///
/// The first line of a kind in a map load removes a type registered under
/// the kind's own name; the kinds seen are kept in one list for all parsers,
/// which map processing empties with clearTypes() before each map. Parsing
/// and writing run on the GUI thread only.
class OvQMapInfo : public OvQArgInfo
{
public:
  /// type is the kind ("Goal", "Dock", "Location", "Boundary", "Sector"),
  /// the parent type of every type the parser registers.
  OvQMapInfo(const QString &type, OvQMapData *mapData, const QString &keyword,
             const QString &infoName);
  ~OvQMapInfo() override;

  OvQMapInfo(const OvQMapInfo &) = delete;
  OvQMapInfo &operator=(const OvQMapInfo &) = delete;

  using OvQArgInfo::addArgBuilder;

  /// Removes the registration under the kind's name on the kind's first
  /// line since clearTypes(), then reads the line: 0 bad line, 1 processed,
  /// 2 failed.
  int process(OvArgumentBuilder *args) override;

  /// The kind this parser handles.
  virtual QString getType();
  /// The active flag handed to every registration; true at construction.
  virtual bool isActive();
  virtual void setActive(bool isActive);

  /// Appends the line of the registered type to lines (which owns it): 1
  /// written, 0 for a null or empty type, 2 when the type has no item or no
  /// subject prototype.
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &type);

  /// The parameter's colour, opaque; ok false (and black) when no text was
  /// found or it is not a number.
  virtual QColor getParamColor(const QString &paramName, bool *ok = nullptr);
  /// Stores the decimal text of the colour's whole 32-bit value.
  virtual void setParamDefaultColor(const QString &paramName, const QColor &color);
  /// The default colour, opaque; black when there is none or it is not a
  /// number.
  virtual QColor getParamDefaultColor(const QString &paramName);
  /// The visibility number (0 to 3) of the parameter's text; an unknown text
  /// gives 1. ok as for getParamString.
  virtual int getParamVisibility(const QString &paramName, bool *ok = nullptr);

  /// Applies the line's task-list parameters to a type's subject prototype:
  /// only "TaskClasses" when classesOnly, otherwise the count, ids, labels
  /// and classes together. Settings that do not fit are logged and leave
  /// the prototype unchanged.
  virtual void setTaskListInfo(OvQCoordDataSubject *coordData, bool classesOnly);

  /// The kind's own parameters of a registered type; the base only checks
  /// its arguments.
  virtual void addTypeParams(OvArgumentBuilder *builder, const QString &type,
                             OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                             OvQCoordDataSubject *subject);
  /// "TaskListCount", "TaskListIds", "TaskListLabels" of the subject, each
  /// when set.
  virtual void addTaskListParams(OvArgumentBuilder *builder, const QString &type,
                                 OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                                 OvQCoordDataSubject *subject);
  /// "TaskClasses" of the subject when it has any.
  virtual void addTaskClassesParam(OvArgumentBuilder *builder, const QString &type,
                                   OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                                   OvQCoordDataSubject *subject);
  /// The first up to three colours of the preferences under the given
  /// names, each only when it differs from the name's default, as "0x" and
  /// six lower-case hexadecimal digits.
  virtual void addColorParams(OvArgumentBuilder *builder, OvQMapItemUserPrefs *userPrefs,
                              const QStringList &colorParamNames);

  /// Forgets the kinds seen; map processing calls it before a map's lines.
  static void clearTypes();

protected:
  /// The prototype manager of the map data; null without map data.
  OvQMapPrototypeMgr *prototypeMgr();
  /// Whether the default of the name is the text "1".
  bool isDefaultTrue(const QString &paramName);

  /// Reads the line's Name, its Label (the name when it gives none) and its
  /// Desc; false, with a warning, when the line names no type.
  bool readTypeNames(const char *parserName, const char *kind, QString *name, QString *label,
                     QString *desc);
  /// Takes the shape templates `items` into `shapes`, each under its shape
  /// name; one without a name is deleted.
  template <class Item>
  static void keepShapes(std::map<QString, std::unique_ptr<Item>> &shapes,
                         std::initializer_list<Item *> items)
  {
    for (Item *item : items)
    {
      std::unique_ptr<Item> owned(item);
      const QString shapeId = item->shapeId();
      if (!shapeId.isNull())
        shapes[shapeId] = std::move(owned);
    }
  }
  /// The drawing template of `shape` among `shapes`. A shape not among them
  /// is logged for the type `name` and drawn plain: `makePlain()` makes that
  /// item, which `fallback` keeps until the proxy has copied it.
  template <class Item, class MakePlain>
  static Item *findShape(const std::map<QString, std::unique_ptr<Item>> &shapes,
                         const QString &shape, const char *parserName, const QString &name,
                         std::unique_ptr<Item> &fallback, MakePlain makePlain)
  {
    const auto found = shapes.find(shape);
    if (found != shapes.end())
      return found->second.get();
    qDebug("%s::processParams() unrecognized shape = %s, using default for %s", parserName,
           qPrintable(shape), qPrintable(name));
    fallback.reset(makePlain());
    return fallback.get();
  }
  /// Registers the type `name` as a kind of this parser's type, drawn by a
  /// proxy on `proxyLayer` of `item` with the preferences `prefs`.
  void registerDrawnType(const QString &name, OvQCoordDataSubject *subject, OvQMapCoordItem *item,
                         OvQMapItemUserPrefs *prefs, int proxyLayer, const QString &label,
                         const QString &desc, int visibility, bool isData);

  std::string myType;
  bool myIsActive;

  /// The kinds whose first line of the current map load was seen.
  static QStringList ourTypes;
};

#endif // OVQMAPINFO_H
