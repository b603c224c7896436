#ifndef OVQMAPINFORECT_H
#define OVQMAPINFORECT_H

#include "OvQMapInfo.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class OvQMapItemUserPrefs;
class OvQMapRect;
class OvQRectData;

/// The parser and writer of the map's rectangle type lines. A line
/// registers one type with the map data's prototype manager: a proxy
/// drawing through one of the parser's rect shape items (plain or with
/// arrows), a rect subject prototype made by the kind, and preferences of
/// its own holding the line's two colours. Rect types have no size or font.
///
/// As for the pose kinds, the shape items are templates shared by every type
/// of the parser and owned by it; the preferences are children of the map
/// data.
class OvQMapInfoRect : public OvQMapInfo
{
public:
  OvQMapInfoRect(const QString &type, OvQMapData *mapData, const QString &keyword,
                 const QString &infoName);
  ~OvQMapInfoRect() override;

  OvQMapInfoRect(const OvQMapInfoRect &) = delete;
  OvQMapInfoRect &operator=(const OvQMapInfoRect &) = delete;

  /// Registers the type of the line just read; false when it was not.
  bool processParams() override;
  /// The two colours and the shape where they differ from the defaults.
  void addTypeParams(OvArgumentBuilder *builder, const QString &type,
                     OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                     OvQCoordDataSubject *subject) override;

  /// The subject prototype of a new type, with its default name and task
  /// lists; the caller owns it.
  virtual OvQRectData *createRectData() = 0;

protected:
  /// The shape items by shape name.
  std::map<QString, std::unique_ptr<OvQMapRect>> myShapes;
  /// The shape items' preferences until a line gives its own; a child of
  /// the map data, deleted with the parser.
  QPointer<OvQMapItemUserPrefs> myTemplatePrefs;
};

#endif // OVQMAPINFORECT_H
