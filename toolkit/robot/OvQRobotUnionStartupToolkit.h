#ifndef OVQROBOTUNIONSTARTUPTOOLKIT_H
#define OVQROBOTUNIONSTARTUPTOOLKIT_H

#include "OvQNullRobotToolkit.h"

/// The toolkit that stands for all robots while a multi-robot start-up runs.
/// The environment leaves it out of its robot-id lists; it holds no
/// connection and offers no data, answering as the null toolkit does
/// (init() reports it connected, then initialized).
class OvQRobotUnionStartupToolkit : public OvQNullRobotToolkit
{
  Q_OBJECT
public:
  explicit OvQRobotUnionStartupToolkit(int robotId);
  ~OvQRobotUnionStartupToolkit() override;
};

#endif // OVQROBOTUNIONSTARTUPTOOLKIT_H
