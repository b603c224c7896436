#ifndef OVQMAPPINGSTATUSDATA_H
#define OVQMAPPINGSTATUSDATA_H

#include "OvQDataSubject.h"

#include <QString>

#include <string>

class OvQMappingStatusProducer;

/// Whether a robot records a scan for a new map, the scan's name, and the
/// results of the last requests to start and to stop a scan.
///
/// The mapping status producer sets it from a connection's loop thread;
/// readers follow dataChanged() on the GUI thread. Guarded by the shared
/// subject lock.
class OvQMappingStatusData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// The result of a request to start or to stop a scan. Values from
  /// MAPPING_STATUS_NONE up mean that nothing is left to report.
  enum MappingStatus
  {
    /// The scan started, or ended.
    MAPPING_STATUS_OK = 0,
    /// A scan is already being recorded, or none is.
    MAPPING_STATUS_INVALID_STATE = 1,
    /// The robot failed to start the scan.
    MAPPING_STATUS_ERROR = 2,
    /// No result yet.
    MAPPING_STATUS_NONE = 3
  };

  /// The producer is not owned and not handed to the base, which therefore
  /// never pauses it.
  OvQMappingStatusData(int robotId, OvQMappingStatusProducer *producer);
  ~OvQMappingStatusData() override;

  int robotId() const override;

  virtual bool isMapping();
  virtual QString scanName();
  virtual int startStatus();
  virtual int endStatus();
  virtual void setMapping(bool isMapping);
  virtual void setScanName(const QString &scanName);
  virtual void setStartStatus(int startStatus);
  virtual void setEndStatus(int endStatus);
  /// Stores all four and notifies, changed or not.
  virtual void setStatus(bool isMapping, const QString &scanName, int startStatus, int endStatus);

  OvQMappingStatusProducer *mappingStatusProducer();

protected:
  const int myRobotId;
  OvQMappingStatusProducer *myProducer;
  bool myIsMapping;
  std::string myScanName;
  int myStartStatus;
  int myEndStatus;
};

#endif // OVQMAPPINGSTATUSDATA_H
