#ifndef OVQCLIENTACTIONPRODUCER_H
#define OVQCLIENTACTIONPRODUCER_H

#include "OvQDataProducer.h"

class OvQClientActionData;

/// Passes the server's requests for actions on the operator's machine (a
/// beep, a screenshot) to a robot's client action data. The data holds it
/// without owning it.
class OvQClientActionProducer : public OvQDataProducer
{
public:
  ~OvQClientActionProducer() override = default;

  /// Attaches the client action data the toolkit made for this producer
  /// (not owned) and subscribes to the server's notices; called once, on
  /// the GUI thread.
  virtual void setClientActionData(OvQClientActionData *clientActionData) = 0;
};

#endif // OVQCLIENTACTIONPRODUCER_H
