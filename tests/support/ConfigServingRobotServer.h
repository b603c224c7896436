#ifndef TOLVANE_TESTS_CONFIGSERVINGROBOTSERVER_H
#define TOLVANE_TESTS_CONFIGSERVINGROBOTSERVER_H

#include "ScriptedRobotServer.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

/// A scripted robot server that keeps a configuration and serves it in the
/// wire forms the network client's configuration handler speaks:
/// "getConfigBySections" (the sections with display hints, then an empty
/// packet), "getConfig" (all at once), "getConfigSectionFlags", "setConfig"
/// (applies the values sent and answers an empty text, or refuses with the
/// text set by refuseSaves() and applies nothing), "getConfigDefaults"
/// (every section's defaults, or one section's when the request names it),
/// and the notices "configUpdated" and "configDefaultsUpdated".
///
///   ConfigServingRobotServer server;
///   server.serveConfig({{"Main", "", {ConfigServingRobotServer::intParam("Port", 7272, 7000)}}});
///   server.start();
///   ... connect a client ...
///   server.setValue("Main", "Port", "8000");   // changes on the robot
///   server.notifyConfigUpdated();
///
/// Parameters are ints ('I', with bounds), strings ('S') or separators ('.',
/// separatorParam()), each with a priority (1 unless set) and a
/// description; a section may carry a comment (setComment). Requests are
/// answered at once unless held (holdConfigReplies); a held answer goes out,
/// with the values of that moment, at releaseConfigReplies().
class ConfigServingRobotServer : public ScriptedRobotServer
{
public:
  struct Param
  {
    std::string name;
    char type = 'I';
    std::string value;
    std::string defaultValue;
    int min = -1000000;
    int max = 1000000;
    int priority = 1; ///< 0 Basic to 4 Factory
    std::string description;
    std::string displayHint; ///< sent with "getConfigBySections" only
  };
  struct Section
  {
    std::string name;
    std::string flags; ///< as the server lists them, e.g. "CENTRAL_SECTION"
    std::vector<Param> params;
  };

  static Param intParam(const std::string &name, int value, int defaultValue, int min = -1000000,
                        int max = 1000000);
  static Param stringParam(const std::string &name, const std::string &value, const std::string &defaultValue);
  /// A separator: no name, no value, never saved.
  static Param separatorParam();
  /// The parameter with that priority and description.
  static Param withPriority(Param param, int priority, const std::string &description = std::string());
  /// The parameter with that display hint (such as "RobotFile:...").
  static Param withDisplayHint(Param param, const std::string &hint);

  /// Offers the configuration requests (before start). Without defaults
  /// "getConfigDefaults" is not offered; without notices neither notice is.
  void serveConfig(const std::vector<Section> &sections, bool withDefaults = true, bool withNotices = true);

  /// The section's comment in the configuration sent (before start).
  void setComment(const std::string &section, const std::string &comment);

  /// Later saves are answered with this text and change nothing; an empty
  /// text accepts them again.
  void refuseSaves(const std::string &errorText);
  /// Configuration requests wait for releaseConfigReplies().
  void holdConfigReplies();
  /// Answers the held requests and stops holding.
  void releaseConfigReplies();
  /// Defaults requests are not answered while held.
  void holdDefaultsReplies(bool hold);
  /// Saves ("setConfig") wait for releaseSaveReplies(), as a robot that
  /// takes its time to answer; a held save changes nothing yet.
  void holdSaveReplies();
  /// Takes and answers the held saves, in order, and stops holding.
  void releaseSaveReplies();

  /// Changes a value on the robot (not announced).
  void setValue(const std::string &section, const std::string &param, const std::string &value);
  /// The robot's value now; empty for none.
  std::string value(const std::string &section, const std::string &param) const;

  void notifyConfigUpdated();
  void notifyDefaultsUpdated();

  /// The "setConfig" requests received, answered or not.
  size_t saveCount() const;
  /// Configuration downloads asked for (either form).
  size_t configRequestCount() const;
  /// The section names of the defaults requests, in order ("" for all).
  std::vector<std::string> defaultsRequests() const;

private:
  WireWriter sectionRecords(bool hints) const;
  void answerConfig(const std::string &name);
  void answerSave(const RobotRequest &request);
  void answerDefaults(const RobotRequest &request);

  mutable std::mutex myConfigMutex;
  std::vector<Section> mySections;
  std::map<std::string, std::string> myComments;
  std::string mySaveError;
  bool myIsHolding = false;
  bool myIsHoldingDefaults = false;
  std::vector<std::string> myHeldRequests;
  bool myIsHoldingSaves = false;
  std::vector<RobotRequest> myHeldSaves;
  size_t mySaveCount = 0;
  std::vector<std::string> myDefaultsRequests;
};

#endif // TOLVANE_TESTS_CONFIGSERVINGROBOTSERVER_H
