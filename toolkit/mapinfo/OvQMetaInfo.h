#ifndef OVQMETAINFO_H
#define OVQMETAINFO_H

#include "OvQArgInfo.h"

#include <QString>

#include <list>

class OvArgumentBuilder;

/// The base of the parsers and writers of the map's "MetaInfo" lines: what
/// the map was built from, which optional features it supports and how it
/// is turned by default. A line is the keyword followed by "name=value"
/// words, read and written as every named-parameter line is.
class OvQMetaInfo : public OvQArgInfo
{
public:
  OvQMetaInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMetaInfo() override;

  using OvQArgInfo::addArgBuilder;
  /// Writes one line from a text. The base writes nothing: 0.
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &data);

protected:
  /// The line of the keyword and one "paramName=data" word: 1 when it was
  /// appended, 0 (with an assertion warning) for a null or empty text.
  int addSingleParamLine(std::list<OvArgumentBuilder *> *lines, const QString &paramName,
                         const QString &data);
};

#endif // OVQMETAINFO_H
