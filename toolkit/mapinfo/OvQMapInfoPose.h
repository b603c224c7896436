#ifndef OVQMAPINFOPOSE_H
#define OVQMAPINFOPOSE_H

#include "OvQMapInfo.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class OvQMapItemUserPrefs;
class OvQMapPose;
class OvQPoseData;

/// The parser and writer of the map's pose type lines (goals, docks and
/// locations). A line registers one type with the map data's prototype
/// manager: a proxy drawing through one of the parser's shape items, a
/// subject prototype made by the kind, and preferences of its own holding
/// the line's colours, size and font.
///
/// The shape items are templates only, shared by every type of the parser:
/// each registration gives the chosen one the new type's preferences and
/// wraps it in a proxy, which draws through a copy of its own. The parser
/// owns the shape items; the preferences are children of the map data.
class OvQMapInfoPose : public OvQMapInfo
{
public:
  /// Heading types of a pose, as the "Heading" texts give them.
  static constexpr int HEADING_REQUIRED = 0;
  static constexpr int HEADING_OPTIONAL = 1;
  static constexpr int HEADING_NONE = 2;

  /// The pose defaults, the template preferences (a child of the map data)
  /// and one shape item of each pose shape.
  OvQMapInfoPose(const QString &type, OvQMapData *mapData, const QString &keyword,
                 const QString &infoName);
  ~OvQMapInfoPose() override;

  OvQMapInfoPose(const OvQMapInfoPose &) = delete;
  OvQMapInfoPose &operator=(const OvQMapInfoPose &) = delete;

  /// Registers the type of the line just read; false when it was not.
  bool processParams() override;
  /// Colours, size, font, shape and heading type where they differ from the
  /// line defaults.
  void addTypeParams(OvArgumentBuilder *builder, const QString &type,
                     OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                     OvQCoordDataSubject *subject) override;

  /// The subject prototype of a new type, with its default name and task
  /// lists; the caller owns it.
  virtual OvQPoseData *createPoseData() = 0;
  /// "Required" gives HEADING_REQUIRED, "None" HEADING_NONE, any other text
  /// HEADING_OPTIONAL (exact comparison).
  virtual int getHeadingType();

  /// The "Heading" text of a heading type.
  static QString headingText(int headingType);

  /// Gives the preferences the font of the line just read: the "FtSize"
  /// size, scalable when "FtFix" is 0 and fixed otherwise, without a notice.
  static void applyFontParams(OvQMapInfo *info, OvQMapItemUserPrefs *prefs);
  /// Writes "FtFix" and "FtSize" together when the font the preferences were
  /// asked for differs from the defaults in kind or size. The requested font
  /// is written, not what this machine's fonts made of it, so that a map
  /// saved where no scalable font exists keeps its labels as they were.
  static void addFontParams(OvQMapInfo *info, OvArgumentBuilder *builder,
                            OvQMapItemUserPrefs *prefs);

protected:
  /// The shape items by shape name.
  std::map<QString, std::unique_ptr<OvQMapPose>> myShapes;
  /// The shape items' preferences until a line gives its own; a child of
  /// the map data, deleted with the parser.
  QPointer<OvQMapItemUserPrefs> myTemplatePrefs;
};

#endif // OVQMAPINFOPOSE_H
