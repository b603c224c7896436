#include "OvQClientBaseManager.h"

void OvQClientBaseManager::stopIt()
{
  // No connection shares the loop yet, so the manager is never made and
  // there is no thread to stop.
}
