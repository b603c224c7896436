#ifndef OVQCOMMMONITORPRODUCER_H
#define OVQCOMMMONITORPRODUCER_H

#include "OvQDataProducer.h"

#include <QObject>

class OvQCommMonitorData;

/// Feeds a robot's communication monitor: it records every heartbeat
/// received and every acknowledgement request sent and answered, and sets
/// the timeouts from the user's preferences. It announces with
/// pausedChanged() when it pauses or resumes its requests, so that the
/// monitor pauses or resumes its rating. The monitor holds it without owning
/// it.
class OvQCommMonitorProducer : public QObject, public OvQDataProducer
{
  Q_OBJECT

public:
  explicit OvQCommMonitorProducer(QObject *parent = nullptr) : QObject(parent) {}
  ~OvQCommMonitorProducer() override = default;

  /// Attaches the monitor to fill; called once, right after the monitor was
  /// made with this producer.
  virtual void setCommMonitorData(OvQCommMonitorData *commMonitorData) = 0;
  void restartProduction() override = 0;
  void pauseProduction() override = 0;
  void resumeProduction() override = 0;

signals:
  void pausedChanged(bool isPaused);
};

#endif // OVQCOMMMONITORPRODUCER_H
