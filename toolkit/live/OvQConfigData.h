#ifndef OVQCONFIGDATA_H
#define OVQCONFIGDATA_H

#include "OvQDataSubject.h"

#include <QString>
#include <QStringList>

#include <string>

class OvConfig;

/// One robot server's configuration as the application edits it: three
/// copies of it (the server's, the user's working copy and the server's
/// defaults), their modified flags, the edit and save in progress, saving to
/// the server, saving to and loading from files and resetting.
///
/// This class fixes the workflow and its signals and stores only the robot
/// id; the client configuration data implements it over the network. An
/// operation that takes isAlreadyLocked skips taking the subject's lock when
/// the caller holds it.
///
/// Section names cross between the configuration (std::string, the text as
/// the server sent it: UTF-8) and this interface (QString) only through
/// sectionNameText() and sectionNameString(), so that a name such as
/// "Caméra" is the same section on both sides.
class OvQConfigData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// The copies of the configuration.
  enum ConfigType
  {
    SERVER_CONFIG = 0,
    USER_CONFIG = 1,
    DEFAULT_CONFIG = 2,
    CONFIG_TYPE_COUNT = 3
  };

  /// Sets no object name.
  explicit OvQConfigData(int robotId);
  ~OvQConfigData() override;

  /// "SERVER_CONFIG", "USER_CONFIG", "DEFAULT_CONFIG", else "unknown".
  static QString configTypeText(int type);

  /// A section name of this interface as the configuration holds it.
  static std::string sectionNameText(const QString &sectionName);
  /// A section name of the configuration as this interface shows it.
  static QString sectionNameString(const std::string &sectionName);

  int robotId() const override;

  /// Subscribes to the server's configuration and requests it.
  virtual void startInit() = 0;
  /// The copy of that type; null while it does not exist.
  virtual OvConfig *getConfig(int type) = 0;
  virtual bool isActionAvailable(int action) = 0;
  virtual bool isConfigModified(int type) = 0;
  /// Marking a copy modified reports configChanged() with its type.
  virtual void setConfigModified(int type, bool isModified, bool isAlreadyLocked = false) = 0;
  /// The server's copy holds no parameter (or does not exist).
  virtual bool isEmpty() = 0;
  virtual bool isEditInProgress(bool isAlreadyLocked = false) = 0;
  virtual void setEditInProgress(bool isInProgress) = 0;
  /// A save to the server is pending.
  virtual bool isSaveInProgress(bool isAlreadyLocked = false) = 0;
  /// Source and destination differ.
  virtual void copyConfig(int sourceType, int destType, bool isSetModified,
                          bool isAlreadyLocked = false) = 0;
  /// Sends the user's copy to the server; false when it could not start.
  virtual bool save() = 0;
  /// The file operations refuse an empty name and return true once the work
  /// started; the signals report its end.
  virtual bool saveToFile(const QString &fileName) = 0;
  /// Only the listed sections; null for all.
  virtual bool saveToFile(const QString &fileName, const QStringList *sectionNames) = 0;
  virtual bool loadFromFile(const QString &fileName) = 0;
  virtual bool loadFromFile(const QString &fileName, const QStringList *sectionNames) = 0;
  /// An empty section name resets the whole configuration.
  virtual bool resetToDefault(const QString &sectionName) = 0;
  /// Drops the user's edits and takes the server's configuration again.
  virtual bool resetToCurrent() = 0;
  virtual bool isSectionEditable(const QString &sectionName) = 0;
  /// Whether any section may be edited.
  virtual bool isSectionEditable() = 0;

signals:
  void configChanged(int type);
  void aboutToSave();
  void saveSuccess();
  void saveFailure(const QString &text, const QString &detail);
  void aboutToSaveToFile(const QString &fileName);
  void saveToFileComplete(bool isSuccess, const QString &text);
  void aboutToLoadFromFile(const QString &fileName);
  void loadFromFileComplete(bool isSuccess, const QString &text);
  void aboutToResetToDefault();
  void resetToDefaultComplete(bool isSuccess, const QString &text);

protected:
  const int myRobotId;
};

#endif // OVQCONFIGDATA_H
