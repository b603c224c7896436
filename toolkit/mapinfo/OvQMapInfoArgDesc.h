#ifndef OVQMAPINFOARGDESC_H
#define OVQMAPINFOARGDESC_H

#include "OvQArgInfoParamDescHelper.h"

/// The parser and writer of a map's MapInfo "ArgDesc" lines: each describes
/// one typed parameter that every object of a map object type carries. The
/// line's "Parent" names the registered type; the parameter is added to the
/// type's subject prototype, so every object made from it has the parameter.
///
/// Objects with parameters are always named: a type whose objects did not
/// need names is switched to require them, with the default name "New"
/// followed by the type's display name. Runs on the GUI thread.
class OvQMapInfoArgDesc : public OvQArgInfoParamDescHelper
{
public:
  /// Map processing makes it with the keyword "ArgDesc".
  OvQMapInfoArgDesc(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMapInfoArgDesc() override;

  using OvQArgInfoParamDescHelper::addArgBuilder;

  /// True when the described parameter was added to the "Parent" type.
  bool processParams() override;
  /// Appends one "ArgDesc" line per parameter of the registered type, in
  /// list order: 1 when all were written (or there are none), 2 without map
  /// data or without a subject prototype, otherwise the first result of a
  /// parameter that was not 1.
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &type);
};

#endif // OVQMAPINFOARGDESC_H
