#ifndef OVQCONFIGDATA_H
#define OVQCONFIGDATA_H

#include "OvQDataSubject.h"

#include <QString>

class OvConfig;

/// A robot server's configuration as the configuration dialog edits it:
/// the server's current configuration, the user's edited copy and the
/// defaults, with the actions the server allows on them.
///
/// This base holds no configuration and allows nothing: every question
/// answers none, false or empty. The configuration service's data fills
/// the configurations from the server.
class OvQConfigData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// Configuration types of getConfig().
  enum ConfigType
  {
    CONFIG_SERVER = 0,
    CONFIG_USER = 1,
    CONFIG_DEFAULT = 2
  };

  explicit OvQConfigData(int robotId);
  ~OvQConfigData() override;

  int robotId() const override;

  virtual void startInit();
  /// The configuration of the type, or null; owned by the data.
  virtual OvConfig *getConfig(int configType);
  virtual bool isActionAvailable(int action);
  virtual bool isConfigModified(int configType);
  virtual void setConfigModified(int configType, bool isModified);
  /// True while no configuration is held.
  virtual bool isEmpty();
  virtual bool isEditInProgress();
  virtual void setEditInProgress(bool isInProgress);
  virtual bool isSaveInProgress();
  virtual void copyConfig(int sourceType, int destinationType);
  /// Each answers whether it succeeded.
  virtual bool save();
  virtual bool saveToFile(const QString &fileName);
  virtual bool saveToFile(const QString &fileName, int configType);
  virtual bool loadFromFile(const QString &fileName);
  virtual bool loadFromFile(const QString &fileName, int configType);
  virtual bool resetToDefault();
  virtual bool resetToCurrent();
  virtual bool isSectionEditable(const QString &sectionName);
  /// Whether any section is editable.
  virtual bool isSectionEditable();

protected:
  const int myRobotId;
};

#endif // OVQCONFIGDATA_H
