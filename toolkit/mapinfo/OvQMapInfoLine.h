#ifndef OVQMAPINFOLINE_H
#define OVQMAPINFOLINE_H

#include "OvQMapInfo.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class OvQLineData;
class OvQMapItemUserPrefs;
class OvQMapLine;

/// The parser and writer of the map's line type lines. A line registers one
/// type with the map data's prototype manager: a proxy drawing through one
/// of the parser's line shape items (plain or measuring), a line subject
/// prototype made by the kind, and preferences of its own holding the line's
/// colour, width and font.
///
/// As for the pose kinds, the shape items are templates shared by every type
/// of the parser and owned by it; the preferences are children of the map
/// data.
class OvQMapInfoLine : public OvQMapInfo
{
public:
  OvQMapInfoLine(const QString &type, OvQMapData *mapData, const QString &keyword,
                 const QString &infoName);
  ~OvQMapInfoLine() override;

  OvQMapInfoLine(const OvQMapInfoLine &) = delete;
  OvQMapInfoLine &operator=(const OvQMapInfoLine &) = delete;

  /// Registers the type of the line just read; false when it was not.
  bool processParams() override;
  /// Colour, width, font and shape where they differ from the line defaults.
  void addTypeParams(OvArgumentBuilder *builder, const QString &type,
                     OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                     OvQCoordDataSubject *subject) override;

  /// The subject prototype of a new type, with its default name and task
  /// lists; the caller owns it.
  virtual OvQLineData *createLineData() = 0;

protected:
  /// The shape items by shape name.
  std::map<QString, std::unique_ptr<OvQMapLine>> myShapes;
  /// The shape items' preferences until a line gives its own; a child of
  /// the map data, deleted with the parser.
  QPointer<OvQMapItemUserPrefs> myTemplatePrefs;
};

#endif // OVQMAPINFOLINE_H
