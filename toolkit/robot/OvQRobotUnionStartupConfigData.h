#ifndef OVQROBOTUNIONSTARTUPCONFIGDATA_H
#define OVQROBOTUNIONSTARTUPCONFIGDATA_H

#include "OvQConfigData.h"

#include <memory>

/// A read-only picture of one member robot's configuration, taken when the
/// start-up toolkit first needs it: whether it was empty, whether its two
/// actions were available, a copy of the server's configuration and whether
/// any section was editable. Nothing can be edited, saved or loaded, and it
/// emits no configuration signal by itself.
class OvQRobotUnionStartupConfigData : public OvQConfigData
{
  Q_OBJECT

public:
  /// Copies from the source under the source's lock; without a source the
  /// picture is empty.
  OvQRobotUnionStartupConfigData(int robotId, OvQConfigData *source);
  ~OvQRobotUnionStartupConfigData() override;

  void startInit() override;
  /// The copy of the server's configuration for every type; null when the
  /// source had none.
  OvConfig *getConfig(int configType) override;
  /// The source's answer for actions 0 and 1; false for any other.
  bool isActionAvailable(int action) override;
  bool isConfigModified(int configType) override;
  void setConfigModified(int configType, bool isModified, bool isAlreadyLocked) override;
  bool isEmpty() override;
  bool isEditInProgress(bool isAlreadyLocked) override;
  void setEditInProgress(bool isInProgress) override;
  bool isSaveInProgress(bool isAlreadyLocked) override;
  void copyConfig(int sourceType, int destinationType, bool isSetModified,
                  bool isAlreadyLocked) override;
  bool save() override;
  bool saveToFile(const QString &fileName) override;
  bool saveToFile(const QString &fileName, const QStringList *sectionNames) override;
  bool loadFromFile(const QString &fileName) override;
  bool loadFromFile(const QString &fileName, const QStringList *sectionNames) override;
  bool resetToDefault(const QString &sectionName) override;
  bool resetToCurrent() override;
  /// True for any section.
  bool isSectionEditable(const QString &sectionName) override;
  bool isSectionEditable() override;

private:
  bool myIsEmpty = true;
  bool myIsAnySectionEditable = false;
  bool myIsActionAvailable[2] = {false, false};
  std::unique_ptr<OvConfig> myConfig;
};

#endif // OVQROBOTUNIONSTARTUPCONFIGDATA_H
