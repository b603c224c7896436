#ifndef OVQVIVAZINFO_H
#define OVQVIVAZINFO_H

#include "OvQArgInfo.h"

#include <memory>

class OvQArgInfoHasParamsHelper;

class OvQCoordDataSubject;

/// The "Params" line of the "VivazInfo" section: the parameter values of one
/// map object, by position after the object's quoted name, for example
///   Params "Door 1" 3 "front entrance"
/// The values follow the order of the object's parameter list: ints in
/// decimal, doubles in the shortest text that reads back exactly, strings
/// in double quotes, bools as "true" or "false".
class OvQVivazInfo : public OvQArgInfo
{
public:
  OvQVivazInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQVivazInfo() override;

  /// Reads one Params line into the named map object (an active one before
  /// an inactive one): 1 done, 2 failed. A line of the keyword only fails.
  int process(OvArgumentBuilder *args) override;
  /// Not used: process() reads the values itself. False.
  bool processParams() override;

  using OvQArgInfo::addArgBuilder;
  /// Appends the Params line of the object: 1; 0 for a null object or no
  /// map data; 2, with nothing appended, when a value cannot be written.
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                            OvQCoordDataSubject *coordData);

protected:
  std::unique_ptr<OvQArgInfoHasParamsHelper> myHasParamsHelper;
};

#endif // OVQVIVAZINFO_H
