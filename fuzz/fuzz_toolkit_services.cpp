// The client data services' packets, fed as a robot server's: the
// configuration (both copies, the section flags and the change notices),
// the directory listing and default directory, the schedule and the
// scheduler's notices, pop-up messages and the message of the day, and the
// replies of file transfers. Every service is made on a client base
// connected over a socket pair to a server that lists its request names;
// message boxes are answered at once. The input's records go to the client
// as packets of those names, and the events the handlers post are
// delivered after each.
//
// Input: records of a name selector (1 byte, taken modulo the names), a
// data length (2 bytes, low first) and that many data bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzToolkit.h"
#include "OvQClientConfigData.h"
#include "OvQClientDirData.h"
#include "OvQClientFileTransferMgr.h"
#include "OvQClientMessageMgr.h"
#include "OvQClientScheduleData.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::startToolkit();
  // A box is answered with its first button, so that nothing waits for a
  // user.
  OvQMessageBox::setAnswerHook([](OvQMessageBox *box) {
    if (box->button(0) != nullptr)
      box->button(0)->click();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  fuzz::RobotClient robot(fuzz::serviceNames());
  if (!robot.connected())
    return 0;
  OvClientBase *client = robot.client();
  const int id = fuzz::ROBOT_ID;

  // Each is released with destroy(), while the connection still stands.
  OvQClientConfigData *config = new OvQClientConfigData(id, client);
  config->startInit();
  OvQClientDirData *dir = new OvQClientDirData(id, client);
  OvQClientScheduleData *schedule = new OvQClientScheduleData(id, client);
  OvQClientMessageMgr *messages = new OvQClientMessageMgr(id, client, true);
  messages->initHandlers();
  OvQClientFileTransferMgr *transfers = new OvQClientFileTransferMgr(id, client);
  robot.service();
  fuzz::processEvents();

  robot.deliverRecords(input, 256, fuzz::processEvents);

  transfers->destroy();
  messages->destroy();
  schedule->destroy();
  dir->destroy();
  config->destroy();
  fuzz::processEvents();
  return 0;
}
