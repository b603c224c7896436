#ifndef OVQCLIENTCONFIGDATA_H
#define OVQCLIENTCONFIGDATA_H

#include "OvQConfigData.h"

#include "OvFunctor.h"

#include <QRecursiveMutex>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class OvArgumentParser;
class OvClientBase;
class OvClientHandlerConfig;
class OvConfig;
class OvConfigArg;
class OvConfigSection;
class OvNetPacket;
class OvQConfigFileHelperThread;

/// The configuration of one robot server, kept in three copies over the
/// connection's configuration handler: the server's copy (owned by the
/// handler), the user's working copy that the configuration editor edits,
/// and the server's defaults. The robot toolkit makes one per connection and
/// calls startInit(); it is initialized once all three copies have arrived
/// (the defaults count as arrived at once when the server offers none).
///
/// Threads: save(), resetToDefault(), resetToCurrent(), the file operations
/// and customEvent() run on the GUI thread. The handler callbacks and the
/// "configUpdated"/"configDefaultsUpdated" packet handlers run on the
/// connection's loop thread and hand their results to the GUI thread as
/// events posted to the object itself; every signal but the four "about to"
/// signals is emitted from customEvent().
///
/// Lock order: lock() takes the handler's data mutex, then the object's own
/// recursive mutex. Calls into the handler that take its locks again
/// (requests, haveGottenDefaults) are made with the object's lock released.
/// The file threads hold the lock for a whole read or write; requests to
/// them are queued by the thread and never wait under the lock.
///
/// Saving sends the user copy; it is copied into the server copy only once
/// the server accepted it. A reset to defaults that the handler refuses
/// returns false and reports resetToDefaultComplete(false, reason).
///
/// Release it with destroy().
class OvQClientConfigData : public OvQConfigData
{
  Q_OBJECT

public:
  /// Emit-signal ids posted to the object itself.
  static constexpr int EMIT_SAVE_SUCCESS = 78456;
  static constexpr int EMIT_SAVE_FAILURE = 78457;
  static constexpr int EMIT_RESET_TO_DEFAULT_COMPLETE = 78458;
  static constexpr int EMIT_SAVE_TO_FILE_COMPLETE = 78459;
  static constexpr int EMIT_LOAD_FROM_FILE_COMPLETE = 78460;
  static constexpr int EMIT_CONFIG_CHANGED = 78461;
  /// Plain custom events posted to the object itself.
  static constexpr int CONFIG_UPDATED_EVENT = 89567;
  static constexpr int DEFAULT_CONFIG_UPDATED_EVENT = 89568;

  /// Texts of a refused reset to defaults (second argument of
  /// resetToDefaultComplete).
  static const char *const RESET_REFUSED_IN_PROGRESS_TEXT;
  static const char *const RESET_REFUSED_UNAVAILABLE_TEXT;
  static const char *const RESET_REFUSED_NO_SECTION_TEXT;
  static const char *const RESET_REFUSED_NOT_SENT_TEXT;

  /// The connection is not owned; a null one leaves the object without a
  /// handler (every operation then fails).
  OvQClientConfigData(int robotId, OvClientBase *client);
  ~OvQClientConfigData() override;

  // Data subject.
  void lock(const char *caller = nullptr) override;
  void unlock(const char *caller = nullptr) override;
  void destroy() override;
  QRecursiveMutex *getMutex() override;

  void startInit() override;
  OvConfig *getConfig(int type) override;
  bool isActionAvailable(int action) override;
  bool isConfigModified(int type) override;
  void setConfigModified(int type, bool isModified, bool isAlreadyLocked = false) override;
  bool isEmpty() override;
  bool isEditInProgress(bool isAlreadyLocked = false) override;
  void setEditInProgress(bool isInProgress) override;
  bool isSaveInProgress(bool isAlreadyLocked = false) override;
  void copyConfig(int sourceType, int destType, bool isSetModified,
                  bool isAlreadyLocked = false) override;
  bool save() override;
  bool saveToFile(const QString &fileName) override;
  bool saveToFile(const QString &fileName, const QStringList *sectionNames) override;
  bool loadFromFile(const QString &fileName) override;
  bool loadFromFile(const QString &fileName, const QStringList *sectionNames) override;
  bool resetToDefault(const QString &sectionName) override;
  bool resetToCurrent() override;
  /// Looked up without regard to case in the user copy (the server copy
  /// before there is one).
  bool isSectionEditable(const QString &sectionName) override;
  bool isSectionEditable() override;

  // Handler callbacks; loop thread.
  virtual void handleConfigDataReceived();
  virtual void handleConfigResetToDefault();
  virtual void handleConfigSaveSucceeded();
  virtual void handleConfigSaveFailed(const char *errorText);
  virtual void handleConfigUpdatePacket(OvNetPacket *packet);
  virtual void handleDefaultConfigUpdatePacket(OvNetPacket *packet);

  /// Adds a download notice for this robot, and the central-server text for
  /// every robot behind it when this robot is a central server. Add types 0
  /// and 1 open a notice, 2 completes one.
  virtual void addDownloadInfo(const QString &text, const QString &centralServerText, int addType);
  virtual void addRobotDownloadInfo(int robotId, const QString &text, int addType);
  /// Marks the copy as arrived; initialized once all three have.
  virtual void checkInit(int type);
  /// The string parameter "Map" of the section "Files" of that copy, or null.
  virtual OvConfigArg *findMapParam(int type, bool isAlreadyLocked = false);
  /// Editable unless marked as edited on the central server only: flagged
  /// "SEPARATE_SECTION", or not "CENTRAL_SECTION", or "FORCED_SEPARATE_SECTION".
  virtual bool isSectionEditable(OvConfigSection *section);

  /// The configuration handler (owned); null without a connection. Tests.
  OvClientHandlerConfig *getClientHandler() { return myClientHandler; }

  /// The split of a save failure text: paramName is the text up to its
  /// first blank, extraInfo the whole text when something follows that
  /// blank; "Error Processing" gives two null texts.
  static void splitSaveFailure(const QString &text, QString *paramName, QString *extraInfo);

protected:
  void customEvent(QEvent *event) override;
  /// Reports a refused reset to defaults with the reason why; GUI thread.
  void postResetRefused(const char *reason);
  /// Queues one file action on the writer or reader thread, made on first
  /// use; false when the thread refused it.
  bool queueFileAction(bool isWriter, const QString &fileName, const QStringList *sectionNames);
  /// Asks the handler for a default copy; the flag is set before the
  /// request goes out, so that the answer never passes for a reset. GUI or
  /// loop thread, without the lock.
  bool requestDefaultCopy();

  QRecursiveMutex myMutex;
  OvClientBase *myClient = nullptr;
  bool myIsActionAvailable[2] = {false, false};
  OvConfig *myConfigs[CONFIG_TYPE_COUNT] = {nullptr, nullptr, nullptr};
  OvClientHandlerConfig *myClientHandler = nullptr;
  bool myIsInit[CONFIG_TYPE_COUNT] = {false, false, false};
  bool myIsModified[CONFIG_TYPE_COUNT] = {false, false, false};
  bool myIsEditInProgress = false;
  int mySaveCount = 0;
  int myUpdateCount = 0;
  int myDefaultUpdateCount = 0;
  bool myIsResetToCurrentPending = false;
  bool myIsDefaultCopyRequested = false;
  OvQConfigFileHelperThread *myReaderThread = nullptr;
  OvQConfigFileHelperThread *myWriterThread = nullptr;

  OvFunctorC<OvQClientConfigData> *myHandleConfigDataReceivedCB = nullptr;
  OvFunctorC<OvQClientConfigData> *myHandleConfigResetToDefaultCB = nullptr;
  OvFunctorC<OvQClientConfigData> *myHandleConfigSaveSucceededCB = nullptr;
  OvFunctor1C<OvQClientConfigData, const char *> *myHandleConfigSaveFailedCB = nullptr;
  OvFunctor1C<OvQClientConfigData, OvNetPacket *> *myHandleConfigUpdatePacketCB = nullptr;
  OvFunctor1C<OvQClientConfigData, OvNetPacket *> *myHandleDefaultConfigUpdatePacketCB = nullptr;

  int myArgc = 0;
  char **myArgv = nullptr;
  OvArgumentParser *myArgumentParser = nullptr;
  // The argument texts and the vector that myArgv points into (the parser
  // shifts entries of the vector as it consumes them).
  std::vector<std::string> myArgStorage;
  std::vector<char *> myArgvStorage;

  bool myIsRequestPending = false;
  bool myIsUpdatePending = false;

  /// The copies sent by save() and not yet answered, oldest first; the
  /// server copy takes the oldest once the server accepted it. Under the
  /// lock.
  std::deque<std::unique_ptr<OvConfig>> mySentConfigs;
  /// The copy save() is handing to the handler right now: a failure the
  /// handler reports while sending belongs to it. Under the lock.
  OvConfig *mySendingConfig = nullptr;
  /// The section of the reset to defaults under way; empty for the whole
  /// configuration. Under the lock.
  std::string myResetSectionName;
};

#endif // OVQCLIENTCONFIGDATA_H
