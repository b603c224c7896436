#ifndef OVQLOGUSERPREFS_H
#define OVQLOGUSERPREFS_H

#include "OvLog.h"
#include "OvQUserPrefs.h"

/// Logging preferences of group "/Logging": where log lines go, how verbose
/// they are, how log files are kept, line time stamps, routing of the GUI
/// library's messages and command tracing. The environment owns the live
/// object and sets the log up again whenever it emits prefsChanged().
class OvQLogUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQLogUserPrefs(bool readNow, QObject *parent = nullptr, const char *name = nullptr);
  ~OvQLogUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isLogInit() const;
  virtual OvLog::LogType getType() const;
  virtual OvLog::LogLevel getLevel() const;
  virtual QString getFileName() const;
  virtual QString getAltFileName() const;
  virtual bool isAppendDateTime() const;
  virtual int getDaysToSaveAppended() const;
  virtual bool isSaveBackup() const;
  virtual bool isTimestamp() const;
  virtual bool isIncludeGui() const;
  virtual bool isTraceCommands() const;

  /// Texts of the types and levels as stored in the settings.
  static QString typeText(int type);
  static QString levelText(int level);

public slots:
  /// Refuses the Wendrel type: it stores None instead.
  virtual void setType(OvLog::LogType type);
  virtual void setLevel(OvLog::LogLevel level);
  virtual void setFileName(const QString &fileName);
  virtual void setAltFileName(const QString &fileName);
  virtual void setAppendDateTime(bool isAppend);
  virtual void setDaysToSaveAppended(int days);
  virtual void setSaveBackup(bool isSave);
  virtual void setTimestamp(bool isTimestamp);
  virtual void setIncludeGui(bool isInclude);
  virtual void setTraceCommands(bool isTrace);
  virtual void setLogInit(bool isInit);

private:
  bool myIsLogInit;
  OvLog::LogType myType;
  OvLog::LogLevel myLevel;
  QString myFileName;
  QString myAltFileName;
  bool myIsAppendDateTime;
  bool myIsSaveBackup;
  int myDaysToSaveAppended;
  bool myIsTimestamp;
  bool myIsIncludeGui;
  bool myIsTraceCommands;
};

#endif // OVQLOGUSERPREFS_H
