/*
 * Builds the page on which the operator tunes how fast the arrow keys drive the current robot, and
 * ties its sliders to a working copy of the preferences. buildPage() runs once, from the
 * constructor: it finds or makes the working copy, creates either one throttle slider or three
 * velocity sliders, and hands over to the typed setUserPrefs(). That method is the one place where
 * sliders are connected, so a change of object or a refresh after a reset has to go through it.
 * Sliders that were not created stay null, and the code tests for that.
 */
#include "OvQRobotCommanderPrefsBox.h"

#include "OvQEnv.h"
#include "OvQLabelSlider.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQSlider.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

OvQRobotCommanderPrefsBox::OvQRobotCommanderPrefsBox(OvQUserPrefs *prefs, QWidget *parent,
                                                     const char *name)
  : OvQUserPrefsBox(prefs, parent, name),
    myForwardSlider(nullptr),
    myReverseSlider(nullptr),
    myTurnSlider(nullptr),
    myThrottleSlider(nullptr)
{
  // Virtual calls made during construction resolve to this class's own versions, so a subclass
  // cannot change how the page is built by overriding them.
  buildPage();
}

OvQRobotCommanderPrefsBox::~OvQRobotCommanderPrefsBox() = default;

QString OvQRobotCommanderPrefsBox::getTabLabel()
{
  return tr("&Keyboard");
}

void OvQRobotCommanderPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  // resetPrefs() and the preferences dialog hold only base pointers; this overload is how they
  // reach the slider code.
  setUserPrefs(qobject_cast<OvQRobotCommanderUserPrefs *>(prefs));
}

OvQUserPrefs *OvQRobotCommanderPrefsBox::getAppUserPrefs()
{
  if (OvQRobotCommander::getIt(OvQEnv::getIt()->getCurrentRobotId()) == nullptr)
    return nullptr;
  return OvQRobotCommander::getUserPrefs(true);
}

OvQRobotCommanderUserPrefs *OvQRobotCommanderPrefsBox::getRobotCommanderUserPrefs()
{
  return qobject_cast<OvQRobotCommanderUserPrefs *>(getUserPrefs());
}

void OvQRobotCommanderPrefsBox::setUserPrefs(OvQRobotCommanderUserPrefs *prefs)
{
  OvQLabelSlider *const sliders[] = {myForwardSlider, myReverseSlider, myTurnSlider,
                                     myThrottleSlider};
  // The old links are cut while myUserPrefs still names the old object, which must therefore still
  // exist. Without this a slider would go on writing into the previous object, and showing the
  // same object twice would connect each slider to it twice.
  if (myUserPrefs != nullptr)
    for (OvQLabelSlider *slider : sliders)
      if (slider != nullptr)
        QObject::disconnect(slider->getSlider(), nullptr, myUserPrefs, nullptr);

  OvQUserPrefsBox::setUserPrefs(prefs);

  // Each slider with the value it shows and the setter it drives.
  const struct
  {
    OvQLabelSlider *slider;
    int value;
    void (OvQRobotCommanderUserPrefs::*setter)(int);
  } bindings[] = {
      {myForwardSlider, prefs != nullptr ? prefs->getForwardKeyVelocity() : 0,
       &OvQRobotCommanderUserPrefs::setForwardKeyVelocity},
      {myReverseSlider, prefs != nullptr ? prefs->getReverseKeyVelocity() : 0,
       &OvQRobotCommanderUserPrefs::setReverseKeyVelocity},
      {myTurnSlider, prefs != nullptr ? prefs->getTurnKeyVelocity() : 0,
       &OvQRobotCommanderUserPrefs::setTurnKeyVelocity},
      {myThrottleSlider, prefs != nullptr ? prefs->getKeyThrottleRatio() : 0,
       &OvQRobotCommanderUserPrefs::setKeyThrottleRatio},
  };
  for (const auto &binding : bindings)
  {
    if (binding.slider == nullptr)
      continue;
    // The value is set before connecting, so filling a slider does not call the setter. On a
    // slider that ends at 500, a stored 600 shows as 500 yet stays 600 in the object until the
    // slider moves.
    binding.slider->getSlider()->setValue(binding.value);
    if (prefs != nullptr)
      connect(binding.slider->getSlider(), &QSlider::valueChanged, prefs, binding.setter);
  }
  setEnabled(prefs != nullptr);
}

void OvQRobotCommanderPrefsBox::buildPage()
{
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

  if (myUserPrefs == nullptr)
  {
    OvQUserPrefs *appPrefs = getAppUserPrefs();
    // No widgets are made on this path, so a later setUserPrefs() finds four null sliders and only
    // stores the object and sets the enabled state.
    if (appPrefs == nullptr)
      return;
    // A child of the page, so Qt deletes it together with the page.
    OvQRobotCommanderUserPrefs *own = new OvQRobotCommanderUserPrefs(false, this);
    own->setPrefs(appPrefs);
    myUserPrefs = own;
  }
  OvQRobotCommanderUserPrefs *prefs = getRobotCommanderUserPrefs();

  QFrame *frame = new QFrame(this);
  frame->setFrameShape(QFrame::NoFrame);
  QVBoxLayout *frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);

  OvQRobotCommander *commander =
      OvQRobotCommander::getIt(OvQEnv::getIt()->getCurrentRobotId());
  // The layout is chosen once, for the robot current at this moment; a later change of robot does
  // not rebuild the page. Without a commander, which is possible when a working copy was passed
  // in, the velocity sliders are shown.
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE))
  {
    QWidget *row = new QWidget(frame);
    QHBoxLayout *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(6);
    rowLayout->addWidget(new QLabel(tr("Robot Speed (% of max): "), row));
    myThrottleSlider = new OvQLabelSlider(
        OvQRobotCommands::MIN_THROTTLE_RATIO, OvQRobotCommands::MAX_THROTTLE_RATIO, 10,
        prefs != nullptr ? prefs->getKeyThrottleRatio() : 0, Qt::Horizontal, row,
        "ThrottleSlider");
    rowLayout->addWidget(myThrottleSlider);
    frameLayout->addWidget(row);
    frameLayout->addStretch();
  }
  else
  {
    QGroupBox *group = new QGroupBox(tr("Arrow Key Robot Velocities (mm/sec)"), frame);
    QGridLayout *grid = new QGridLayout(group);
    grid->setSpacing(6);
    // Each row carries the address of the member that receives its slider. The page step is a
    // tenth of the maximum: 500 gives 50, 400 gives 40.
    const struct
    {
      const char *label;
      const char *name;
      int maxValue;
      int pageStep;
      int value;
      OvQLabelSlider **slider;
    } rows[] = {
        {QT_TR_NOOP("Forward:"), "ForVelSlider", 500, 50,
         prefs != nullptr ? prefs->getForwardKeyVelocity() : 0, &myForwardSlider},
        {QT_TR_NOOP("Reverse:"), "RevVelSlider", 400, 40,
         prefs != nullptr ? prefs->getReverseKeyVelocity() : 0, &myReverseSlider},
        {QT_TR_NOOP("Turning:"), "TurnVelSlider", 400, 40,
         prefs != nullptr ? prefs->getTurnKeyVelocity() : 0, &myTurnSlider},
    };
    int rowIndex = 0;
    for (const auto &row : rows)
    {
      grid->addWidget(new QLabel(tr(row.label), group), rowIndex, 0);
      *row.slider = new OvQLabelSlider(0, row.maxValue, row.pageStep, row.value, Qt::Horizontal,
                                       group, row.name);
      grid->addWidget(*row.slider, rowIndex, 1);
      ++rowIndex;
    }
    grid->addWidget(new QLabel(group), rowIndex, 0);
    frameLayout->addWidget(group);
  }

  adjustSize();
  // The sliders have their values by now but no connections; this call makes them. If the object
  // handed in is of another class, prefs is null here and the page ends up disabled.
  setUserPrefs(prefs);
}
