#ifndef OVQMAINWINDOWUSERPREFS_H
#define OVQMAINWINDOWUSERPREFS_H

#include "OvQ.h"
#include "OvQUserPrefs.h"

/// The main window's geometry and look-and-feel switches, group "/MainWindow",
/// and the name of the settings file the program may use instead of the native
/// store. The application's own main-window preferences derive from it and add
/// keys under "/LookAndFeel" through the two hooks.
///
/// The owner decides when to save: the constructor never ties saving to the
/// application's quit.
class OvQMainWindowUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQMainWindowUserPrefs(bool readNow, QObject *parent = nullptr,
                                  const char *name = nullptr);
  ~OvQMainWindowUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  /// The INI file in use for that direction when the settings mode uses one,
  /// else the stored name.
  virtual QString getSettingsFileName(bool forWriting) const;
  virtual int getX() const;
  virtual int getY() const;
  virtual int getWidth() const;
  virtual int getHeight() const;
  virtual bool isMaximized() const;
  virtual bool isShowToolBarLabels() const;
  virtual bool isShowLargeIcons() const;
  virtual OvQ::CoordDisplay getCoordDisplay() const;
  virtual bool isHorizontalCameraButtons() const;
  virtual int getVideoWarningThreshold() const;
  virtual bool isMinimizeMemory() const;
  virtual int getAnimationTimeout() const;

public slots:
  virtual void setSettingsFileName(const QString &fileName);
  virtual void setX(int x);
  virtual void setY(int y);
  virtual void setWidth(int w);
  virtual void setHeight(int h);
  virtual void setMaximized(bool isMaximized);
  virtual void setShowToolBarLabels(bool isShow);
  virtual void setShowLargeIcons(bool isShow);
  virtual void setCoordDisplay(OvQ::CoordDisplay coordDisplay);
  virtual void setHorizontalCameraButtons(bool isHoriz);
  virtual void setVideoWarningThreshold(int threshold);
  virtual void setMinimizeMemory(bool isMinimize);
  virtual void setAnimationTimeout(int timeoutMs);

protected:
  /// Called inside "/LookAndFeel" after this class's keys.
  virtual void doSaveLookAndFeel(QSettings *settings);
  virtual void doReadLookAndFeel(QSettings *settings);

private:
  QString mySettingsFileName;
  int myX;
  int myY;
  int myWidth;
  int myHeight;
  bool myIsMaximized;
  bool myIsShowToolBarLabels;
  bool myIsShowLargeIcons;
  OvQ::CoordDisplay myCoordDisplay;
  bool myIsHorizontalCameraButtons;
  int myVideoWarningThreshold;
  bool myIsMinimizeMemory;
  int myAnimationTimeout;
};

#endif // OVQMAINWINDOWUSERPREFS_H
