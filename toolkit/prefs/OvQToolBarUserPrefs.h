#ifndef OVQTOOLBARUSERPREFS_H
#define OVQTOOLBARUSERPREFS_H

#include "OvQUserPrefs.h"

#include <QStringList>

/// Whether a tool bar is visible and which of its buttons the user hid,
/// under the bar's own group (such as "ToolBar/Map"). It never reads by
/// itself; its owner calls readState(). Button names may be those of
/// drawings a server announced, so they are escaped in the stored "|" list.
class OvQToolBarUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQToolBarUserPrefs(const QString &group, QObject *parent = nullptr,
                               const char *name = nullptr);
  ~OvQToolBarUserPrefs() override;

  /// Copies the visible flag and the hidden list; emits nothing.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isVisible() const;
  virtual QStringList getHiddenButtons() const;
  /// Both setters emit prefsChanged() every time, changed or not.
  virtual void setVisible(bool isVisible);
  virtual void setHiddenButtons(const QStringList &buttons);

private:
  QString myGroupName;
  bool myIsVisible;
  QStringList myHiddenButtons;
};

#endif // OVQTOOLBARUSERPREFS_H
