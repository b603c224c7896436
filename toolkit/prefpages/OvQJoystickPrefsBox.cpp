/*
 * Ties one check box to the camera flip flag of a joystick preferences object. Once setUserPrefs()
 * has connected them, each toggle goes straight into that object, which is why no savePrefs()
 * override is needed here.
 */
#include "OvQJoystickPrefsBox.h"

#include "OvQCheckBox.h"
#include "OvQJoystick.h"
#include "OvQJoystickUserPrefs.h"

#include <QBoxLayout>

OvQJoystickPrefsBox::OvQJoystickPrefsBox(OvQUserPrefs *prefs, QWidget *parent, const char *name)
  : OvQUserPrefsBox(prefs, parent, name),
    myFlipYCheck(nullptr)
{
  if (prefs == nullptr)
    prefs = copyOfAppPrefs(new OvQJoystickUserPrefs(false, this));

  setMargin(15);
  setSpacing(20);
  myFlipYCheck = new OvQCheckBox(tr("Fly mode for camera"), this, "flipYCheck");
  adjustSize();
  boxLayout()->addStretch();

  setUserPrefs(qobject_cast<OvQJoystickUserPrefs *>(prefs));
}

OvQJoystickPrefsBox::~OvQJoystickPrefsBox() = default;

QString OvQJoystickPrefsBox::getTabLabel()
{
  return tr("&Joystick");
}

OvQUserPrefs *OvQJoystickPrefsBox::getAppUserPrefs()
{
  return OvQJoystick::getIt()->getUserPrefs(true);
}

void OvQJoystickPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  setUserPrefs(qobject_cast<OvQJoystickUserPrefs *>(prefs));
}

void OvQJoystickPrefsBox::setUserPrefs(OvQJoystickUserPrefs *prefs)
{
  // Fetched before the base class takes the new object. Without the disconnect, clicks would go on
  // changing preferences that the page has let go.
  OvQJoystickUserPrefs *previous = getJoystickUserPrefs();
  if (previous != nullptr && myFlipYCheck != nullptr)
    disconnect(myFlipYCheck, &QCheckBox::toggled, previous, &OvQJoystickUserPrefs::setCameraFlip);
  OvQUserPrefsBox::setUserPrefs(prefs);

  if (myFlipYCheck != nullptr)
  {
    if (prefs != nullptr)
    {
      // Set before connecting, so that showing the value does not write it back to its source.
      // Null preferences leave the box unticked, unconnected and disabled.
      myFlipYCheck->setChecked(prefs->isCameraFlip());
      // The working copy follows every click.
      connect(myFlipYCheck, &QCheckBox::toggled, prefs, &OvQJoystickUserPrefs::setCameraFlip);
    }
    else
    {
      myFlipYCheck->setChecked(false);
    }
  }
  setEnabled(prefs != nullptr);
}

OvQJoystickUserPrefs *OvQJoystickPrefsBox::getJoystickUserPrefs()
{
  return qobject_cast<OvQJoystickUserPrefs *>(getUserPrefs());
}
