#ifndef OVQCONFIGUSERPREFS_H
#define OVQCONFIGUSERPREFS_H

#include "OvPriority.h"
#include "OvQUserPrefs.h"

#include <QMap>
#include <QStringList>

/// The user's choices in a dialog that edits a server's configuration, one
/// object per kind of dialog (its settings group, "/ConfigData" by default):
/// the folder of the last configuration file, which notices to show, the
/// dialog's size and position with whether to save and restore them, the
/// last section, priority and parameter, and named lists of sections to load
/// from and save to a file.
///
/// Only setPathName(), setShowLoadFileComplete() and setShowResetComplete()
/// announce a change; setPrefs() and the other setters stay silent.
class OvQConfigUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  /// Settings key of the sections chosen for loading a file.
  static const QString ourSectionsToLoadKey;
  /// Settings key of the sections chosen for saving a file.
  static const QString ourSectionsToSaveKey;

  /// An empty group name means "/ConfigData".
  OvQConfigUserPrefs(const QString &groupName, bool readNow, QObject *parent = nullptr,
                     const char *name = nullptr);
  ~OvQConfigUserPrefs() override;

  /// Copies every value but the group; the section lists are replaced whole.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  /// The defaults of this object's group, with restoring the dialog's
  /// settings switched off.
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

public slots:
  void saveState() override;

public:
  virtual QString getPathName() const;
  virtual bool isShowLoadFileComplete() const;
  virtual bool isShowResetComplete() const;
  virtual bool isRestoreDialogSettings() const;
  virtual bool isSaveDialogSettings() const;
  virtual int getWidth() const;
  virtual int getHeight() const;
  virtual int getX() const;
  virtual int getY() const;
  virtual QString getSection() const;
  virtual OvPriority::Priority getPriority() const;
  virtual QString getParameter() const;
  /// A copy of the list kept under the key; empty when there is none. An
  /// empty key is refused with an assertion warning.
  virtual QStringList getSections(const QString &settingsKey) const;

public slots:
  virtual void setPathName(const QString &pathName);
  virtual void setShowLoadFileComplete(bool isShow);
  virtual void setShowResetComplete(bool isShow);
  virtual void setRestoreDialogSettings(bool isRestore);
  virtual void setSaveDialogSettings(bool isSave);
  virtual void setWidth(int width);
  virtual void setHeight(int height);
  virtual void setX(int x);
  virtual void setY(int y);
  virtual void setSection(const QString &section);
  virtual void setPriority(OvPriority::Priority priority);
  virtual void setParameter(const QString &parameter);
  /// Inserts or replaces the key's list; an empty key is refused with an
  /// assertion warning.
  virtual void setSections(const QString &settingsKey, const QStringList &sections);

private:
  QString myGroupName;
  QString myPathName;
  bool myIsShowLoadFileComplete;
  bool myIsShowResetComplete;
  bool myIsRestoreDialogSettings;
  bool myIsSaveDialogSettings;
  int myWidth;
  int myHeight;
  int myX;
  int myY;
  QString mySection;
  OvPriority::Priority myPriority;
  QString myParameter;
  /// By settings key, in key order.
  QMap<QString, QStringList> mySectionMap;
};

#endif // OVQCONFIGUSERPREFS_H
