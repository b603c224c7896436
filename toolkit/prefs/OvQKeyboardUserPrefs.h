#ifndef OVQKEYBOARDUSERPREFS_H
#define OVQKEYBOARDUSERPREFS_H

#include "OvQUserPrefs.h"

/// Keyboard preferences (group "/KeyboardPrefs"): the modifier keys that
/// turn the map's mouse into a zoom tool and into a robot-control tool.
///
/// Masks are the stored button-state bits: 256 Shift, 512 Control, 1024 Alt,
/// 2048 Meta, combined by addition. The setters store without a signal;
/// setPrefs() announces the copy once. The environment's object is made
/// without the read-now flag, so it is neither read nor saved.
class OvQKeyboardUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  enum
  {
    SHIFT_MASK = 0x100,
    CONTROL_MASK = 0x200,
    ALT_MASK = 0x400,
    META_MASK = 0x800
  };
  /// Key codes of the modifier keys, in the stored form.
  enum
  {
    KEY_SHIFT = 0x1020,
    KEY_CONTROL = 0x1021,
    KEY_META = 0x1022,
    KEY_ALT = 0x1023
  };

  explicit OvQKeyboardUserPrefs(bool readNow, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~OvQKeyboardUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual int getZoomState() const;
  virtual int getRobotControlState() const;

  /// The modifiers of the mask as shown to the user ("Ctrl-Shift"); empty
  /// for a mask with Meta or with no modifier.
  static QString getStateText(int state);
  /// The key code of a single modifier; -1 for a combination or no modifier.
  static int getStateKey(int state);

public slots:
  virtual void setZoomState(int state);
  virtual void setRobotControlState(int state);

private:
  int myZoomState;
  int myRobotControlState;
};

#endif // OVQKEYBOARDUSERPREFS_H
