#ifndef OVCLIENTHANDLERCONFIG_H
#define OVCLIENTHANDLERCONFIG_H

#include <list>
#include <set>
#include <string>

#include "OvConfig.h"
#include "OvFunctor.h"
#include "OvMutex.h"

class OvClientBase;
class OvNetPacket;

/// Edits a robot server's configuration over one client connection.
///
/// The handler fetches the server's configuration into a local OvConfig,
/// section by section when the server can send it so, and its section flags;
/// it saves edited values back, asks for default values (to reset the local
/// configuration or to fill a separate default configuration) and asks the
/// server to reload its configuration.
///
/// Requests are made on the owner's thread; replies arrive on the client's
/// servicing thread. The data lock guards both configurations and the state
/// flags; owners reading a configuration from another thread hold it through
/// lock() and unlock(). Callbacks run under the callback lock only after the
/// data lock has been released, so a callback may lock and read the
/// configuration.
///
/// The packet handlers are registered by requestConfigFromServer, not by the
/// constructor: until the first request no reply reaches the handler.
class OvClientHandlerConfig
{
public:
  /// Sections not to send with a save, compared without regard to case.
  typedef std::set<std::string> SectionSet;

  /// name (or null) becomes the robot name of both configurations and the
  /// prefix of the log lines.
  OvClientHandlerConfig(OvClientBase *client, bool ignoreBounds = false,
                        const char *name = nullptr);
  /// Leaves the packet handlers registered with the client.
  virtual ~OvClientHandlerConfig();

  OvClientHandlerConfig(const OvClientHandlerConfig &) = delete;
  OvClientHandlerConfig &operator=(const OvClientHandlerConfig &) = delete;

  /// Asks for the whole configuration; the local one is emptied first.
  void requestConfigFromServer();
  /// Sends the handler's own configuration as a "setConfig" request.
  void saveConfigToServer();
  /// Sends config, leaving out the sections named in ignoreTheseSections.
  /// A save that does not fit in one packet is not sent: the save-failed
  /// callbacks are told so at once.
  void saveConfigToServer(OvConfig *config,
                          const SectionSet *ignoreTheseSections = nullptr);
  /// Asks the server to reload its configuration; true when the request
  /// went out. No reply comes back.
  bool reloadConfigOnServer();

  /// Resets the whole configuration to the server's defaults.
  bool requestConfigDefaults();
  /// Resets one section to the server's defaults.
  bool requestSectionDefaults(const char *section);
  /// Fills the default configuration with the server's defaults.
  bool requestDefaultConfigFromServer();

  OvConfig *getConfig() { return &myConfig; }
  /// Null until a copy of the defaults has arrived.
  OvConfig *getDefaultConfig() { return myDefaultConfig; }
  /// A copy of the configuration, taken under the data lock.
  OvConfig getConfigCopy();

  int lock() { return myDataMutex.lock(); }
  int tryLock() { return myDataMutex.tryLock(); }
  int unlock() { return myDataMutex.unlock(); }

  void setQuiet(bool isQuiet);

  bool haveGottenConfig();
  bool haveGottenDefaults();
  bool isRequestingDefaults();
  bool isDefaultsRequestSupported();

  /// Position 1 puts the callback first, 2 last; nothing else is taken.
  void addGotConfigCB(OvFunctor *functor, int position = 2);
  void remGotConfigCB(OvFunctor *functor);
  void addSaveConfigSucceededCB(OvFunctor *functor, int position = 2);
  void remSaveConfigSucceededCB(OvFunctor *functor);
  /// The callbacks receive the server's error text (or the reason a save
  /// could not be sent).
  void addSaveConfigFailedCB(OvFunctor1<const char *> *functor,
                             int position = 2);
  void remSaveConfigFailedCB(OvFunctor1<const char *> *functor);
  void addGotConfigDefaultsCB(OvFunctor *functor, int position = 2);
  void remGotConfigDefaultsCB(OvFunctor *functor);

  // Packet handlers, run on the client's servicing thread.
  void handleGetConfigBySections(OvNetPacket *packet);
  void handleGetConfig(OvNetPacket *packet);
  void handleGetConfigSectionFlags(OvNetPacket *packet);
  void handleSetConfig(OvNetPacket *packet);
  void handleGetConfigDefaults(OvNetPacket *packet);

protected:
  typedef OvFunctor1C<OvClientHandlerConfig, OvNetPacket *> PacketHandler;

  /// Reads one configuration reply; bySections tells the two requests apart.
  void handleGetConfigData(OvNetPacket *packet, bool bySections);
  /// Removes the handler from the client and adds it again, so it is
  /// registered once however often the configuration is requested.
  void registerHandler(const char *name, PacketHandler *handler);
  void callSaveFailedCallbacks(const char *errorText);
  // Clears the pending defaults state when the request could not be sent.
  bool defaultsRequestSent(bool sent);
  // Whether a defaults request may go out now; logs why not under the
  // caller's names (the requests name themselves differently in the log).
  bool canRequestDefaults(const char *busyPrefix, const char *busyName,
                          const char *unavailableName);

  template <typename F>
  void addCB(std::list<F *> &list, F *functor, int position,
             const char *invalidPositionText);
  template <typename F>
  void remCB(std::list<F *> &list, F *functor);
  void runCallbacks(std::list<OvFunctor *> &list);

  std::string myRobotName;
  std::string myLogPrefix;

  std::list<OvFunctor *> myGotConfigCBList;
  std::list<OvFunctor *> mySaveConfigSucceededCBList;
  std::list<OvFunctor1<const char *> *> mySaveConfigFailedCBList;
  std::list<OvFunctor *> myGotConfigDefaultsCBList;

  OvClientBase *myClient;
  OvConfig myConfig;
  OvConfig *myDefaultConfig;

  OvMutex myDataMutex;
  OvMutex myCallbackMutex;

  PacketHandler myHandleGetConfigBySectionsCB;
  PacketHandler myHandleGetConfigCB;
  PacketHandler myHandleSetConfigCB;
  PacketHandler myHandleGetConfigDefaultsCB;
  PacketHandler myHandleGetConfigSectionFlagsCB;

  bool myHaveGottenConfig;
  bool myHaveRequestedDefaults;
  bool myHaveGottenDefaults;
  bool myHaveRequestedDefaultCopy;
  bool myIsQuiet;
};

#endif // OVCLIENTHANDLERCONFIG_H
