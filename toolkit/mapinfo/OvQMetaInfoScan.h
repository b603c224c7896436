#ifndef OVQMETAINFOSCAN_H
#define OVQMETAINFOSCAN_H

#include "OvQMetaInfo.h"

class OvQScanFileInfo;
class QDateTime;

/// The "Scan" line: the scan file the map was built from and its
/// processing. A Scan line never fails; what it lacks keeps the record's
/// defaults, with a warning for each missing value but the mode.
class OvQMetaInfoScan : public OvQMetaInfo
{
public:
  /// Names of the line's parameters, in the order they are written.
  static const char *const FILE_PARAM;
  static const char *const LAST_MODIFIED_PARAM;
  static const char *const SIZE_PARAM;
  /// Spelt so in every map file.
  static const char *const PROCESSED_PARAM;
  static const char *const DURATION_PARAM;
  static const char *const MODE_PARAM;

  OvQMetaInfoScan(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMetaInfoScan() override;

  using OvQMetaInfo::addArgBuilder;
  /// Writes nothing from a text: 0.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &data) override;
  /// Appends the Scan line of the record, all six words even when empty: 1.
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines, const OvQScanFileInfo &info);

  /// Replaces the map data's scan file record with the line's values.
  bool processParams() override;

  /// yyyy-MM-ddThh:mm:ss on the 24-hour clock; empty for an invalid time.
  static QString dateTimeText(const QDateTime &dateTime);
};

#endif // OVQMETAINFOSCAN_H
