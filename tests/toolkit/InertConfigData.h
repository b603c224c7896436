#ifndef TOLVANE_TESTS_TOOLKIT_INERTCONFIGDATA_H
#define TOLVANE_TESTS_TOOLKIT_INERTCONFIGDATA_H

#include "OvQConfigData.h"

/// A configuration data that holds nothing and allows nothing: no copy, no
/// action, empty, nothing editable; every workflow step fails. Tests derive
/// from it to answer what they need.
class InertConfigData : public OvQConfigData
{
public:
  using OvQConfigData::OvQConfigData;

  void startInit() override {}
  OvConfig *getConfig(int) override { return nullptr; }
  bool isActionAvailable(int) override { return false; }
  bool isConfigModified(int) override { return false; }
  void setConfigModified(int, bool, bool) override {}
  bool isEmpty() override { return true; }
  bool isEditInProgress(bool) override { return false; }
  void setEditInProgress(bool) override {}
  bool isSaveInProgress(bool) override { return false; }
  void copyConfig(int, int, bool, bool) override {}
  bool save() override { return false; }
  bool saveToFile(const QString &) override { return false; }
  bool saveToFile(const QString &, const QStringList *) override { return false; }
  bool loadFromFile(const QString &) override { return false; }
  bool loadFromFile(const QString &, const QStringList *) override { return false; }
  bool resetToDefault(const QString &) override { return false; }
  bool resetToCurrent() override { return false; }
  bool isSectionEditable(const QString &) override { return false; }
  bool isSectionEditable() override { return false; }
};

#endif // TOLVANE_TESTS_TOOLKIT_INERTCONFIGDATA_H
