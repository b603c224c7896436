#ifndef OVQCLIENTROBOTAUXTEXTPRODUCER_H
#define OVQCLIENTROBOTAUXTEXTPRODUCER_H

#include "OvQPacketHandlers.h"
#include "OvQRobotAuxTextProducer.h"

#include <vector>

class OvClientBase;
class OvNetPacket;

/// Fills a robot's labelled texts. The server describes the set with
/// "getStringsInfo" (how many strings, and each one's label and longest
/// value) whenever it changes, and sends the values with "getStrings" at
/// the robot's interval for "auxTextData".
///
/// Both handlers run on the connection's loop thread, under the producer's
/// lock and then the texts' lock. Values are taken only once a description
/// has come, into one buffer sized from the description's longest value
/// plus ten bytes; the buffer only ever grows. While nobody observes the
/// texts both requests are stopped.
class OvQClientRobotAuxTextProducer : public OvQRobotAuxTextProducer
{
public:
  /// The client is not owned; a null one is reported.
  explicit OvQClientRobotAuxTextProducer(OvClientBase *client);
  ~OvQClientRobotAuxTextProducer() override;

  void setTextData(OvQRobotAuxTextData *textData) override;
  bool isPausable() const override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() const override;

  virtual void handleInfoPacket(OvNetPacket *packet);
  virtual void handleUpdatePacket(OvNetPacket *packet);

  /// The size of the value buffer in bytes; 0 before the first description.
  int getValueBufferSize() const;

protected:
  /// Requests the description on change and the values at the interval.
  void request(int interval);

  OvClientBase *myClient;
  OvQRobotAuxTextData *myTextData = nullptr;
  bool myIsInit = false;
  bool myIsPaused = false;
  OvQPacketHandlers myHandlers;
  int myNumStrings = 0;
  int myMaxStringLength = 0;
  std::vector<char> myValueBuffer;
  bool myIsDescribed = false;
};

#endif // OVQCLIENTROBOTAUXTEXTPRODUCER_H
