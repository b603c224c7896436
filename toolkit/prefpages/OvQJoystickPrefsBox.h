#ifndef OVQJOYSTICKPREFSBOX_H
#define OVQJOYSTICKPREFSBOX_H

#include "OvQUserPrefsBox.h"

class OvQCheckBox;
class OvQJoystickUserPrefs;

/// The "&Joystick" page: the camera's fly mode. The check box writes every
/// click into the working copy at once; saving copies the working copy into
/// the joystick's live preferences. GUI thread only.
class OvQJoystickPrefsBox : public OvQUserPrefsBox
{
  Q_OBJECT

public:
  /// With null prefs the page edits a working copy of its own (parented to
  /// the page) filled from the joystick's live preferences.
  explicit OvQJoystickPrefsBox(OvQUserPrefs *prefs, QWidget *parent = nullptr,
                               const char *name = nullptr);
  ~OvQJoystickPrefsBox() override;

  QString getTabLabel() override;
  OvQUserPrefs *getAppUserPrefs() override;
  /// Casts to joystick preferences (null for another class).
  void setUserPrefs(OvQUserPrefs *prefs) override;

  virtual void setUserPrefs(OvQJoystickUserPrefs *prefs);
  /// The working preferences; null when of another kind.
  virtual OvQJoystickUserPrefs *getJoystickUserPrefs();

  /// The "Fly mode for camera" check box.
  OvQCheckBox *getFlipCheckBox() const { return myFlipYCheck; }

protected:
  OvQCheckBox *myFlipYCheck;
};

#endif // OVQJOYSTICKPREFSBOX_H
