#ifndef OVMAPSUPPLEMENT_H
#define OVMAPSUPPLEMENT_H

#include "OvFunctor.h"
#include "OvMapSupplementInterface.h"
#include "OvPose.h"
#include "OvTime.h"

class OvArgumentBuilder;
class OvFileParser;
class OvMapChangeDetails;

/// The geographic origin of a map, read from and written to its
/// "OriginLatLongAlt:" line.
///
/// No lock of its own: the owning map serialises every access.
class OvMapSupplement : public OvMapSupplementInterface
{
public:
  /// End of line of the origin lines recorded in change details.
  static const char *EOL_CHARS;

  OvMapSupplement();
  OvMapSupplement(const OvMapSupplement &other);
  OvMapSupplement &operator=(const OvMapSupplement &other);
  ~OvMapSupplement() override;

  bool hasOriginLatLongAlt() override;
  OvPose getOriginLatLong() override;
  double getOriginAltitude() override;
  /// Records the old and new origin line in changeDetails unless nothing
  /// changes.
  void setOriginLatLongAlt(bool hasOriginLatLong, const OvPose &originLatLong,
                           double altitude,
                           OvMapChangeDetails *changeDetails = nullptr) override;
  /// The origin line, only when there is an origin.
  void writeSupplementToFunctor(OvFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;

  /// No origin.
  virtual void clear();
  virtual bool addToFileParser(OvFileParser *fileParser);
  virtual bool remFromFileParser(OvFileParser *fileParser);
  virtual OvTime getTimeChanged() const;

  /// The handler of the origin line: no argument (no origin) or at least
  /// three numbers (latitude, longitude, altitude).
  bool handleOriginLatLongAlt(OvArgumentBuilder *arg);

protected:
  /// The origin line of the current state, as recorded in change details.
  void recordOrigin(OvMapChangeDetails *changeDetails, int changeType);

  OvTime myTimeChanged;
  bool myHasOriginLatLongAlt;
  OvPose myOriginLatLong;
  double myOriginAltitude;
  OvRetFunctor1C<bool, OvMapSupplement, OvArgumentBuilder *> myOriginCB;
};

#endif // OVMAPSUPPLEMENT_H
