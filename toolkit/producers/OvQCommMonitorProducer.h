#ifndef OVQCOMMMONITORPRODUCER_H
#define OVQCOMMMONITORPRODUCER_H

#include "OvQDataProducer.h"

#include <QObject>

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

signals:
  void pausedChanged(bool isPaused);
};

#endif // OVQCOMMMONITORPRODUCER_H
