/*
 * Keeps a slider and the shared key throttle ratio in step in both directions. A slider move runs
 * through handleSliderValueChanged() into the preferences; a preference change comes back through
 * prefsChanged to handlePrefsChanged(), which sets the slider under a flag that stops the echo.
 * The constructor builds the widgets without touching the preferences; setRobotId() makes and
 * drops that link. The text label follows the main window's tool button style separately from the
 * robot.
 */
#include "OvQToolRobotThrottle.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHeldButtonWatcher.h"
#include "OvQLabel.h"
#include "OvQPixmapSlider.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQTextUtil.h"

#include <QGridLayout>
#include <QMainWindow>
#include <QSizePolicy>

namespace {
/// The icon set's pixmap in its first size, normal and off.
QPixmap normalPixmap(const QIcon &iconSet)
{
  if (iconSet.isNull())
    return QPixmap();
  // An icon that reports no fixed sizes is drawn at 24 x 24 instead.
  const QList<QSize> sizes = iconSet.availableSizes(QIcon::Normal, QIcon::Off);
  return iconSet.pixmap(sizes.isEmpty() ? QSize(24, 24) : sizes.first(), QIcon::Normal,
                        QIcon::Off);
}

constexpr int SLIDER_WIDTH = 60;
} // namespace

OvQToolRobotThrottle::OvQToolRobotThrottle(int robotId, const QString &text,
                                           const QIcon &iconSet, QWidget *mainWindow,
                                           QWidget *parent, const char *name,
                                           bool isFollowingCurrentRobot)
  : QWidget(parent),
    myRobotId(robotId),
    myText(text),
    myIconSet(iconSet),
    myIsUpdatingSlider(false),
    mySlider(nullptr),
    myLabel(nullptr),
    myLabelHeight(0)
{
  setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);

  mySlider = new OvQPixmapSlider(Qt::Horizontal, this, "throttleSlider");
  mySlider->setFocusPolicy(Qt::TabFocus);
  mySlider->setTickPosition(QSlider::NoTicks);
  mySlider->setRange(OvQRobotCommands::MIN_THROTTLE_RATIO, OvQRobotCommands::MAX_THROTTLE_RATIO);
  mySlider->setPageStep(10);
  mySlider->setSingleStep(1);
  mySlider->setFixedWidth(SLIDER_WIDTH);
  connect(mySlider, &QSlider::valueChanged, this, &OvQToolRobotThrottle::handleSliderValueChanged);
  // The slider spans columns 0 to 2 and the text label sits in column 1 below it, so the label is
  // centred under the slider while the icon stays outside in column 3.
  layout->addWidget(mySlider, 0, 0, 1, 3, Qt::AlignCenter);
  // Held on its groove the slider pages on; it stops once its release
  // cannot come (a modal box, the bar hidden or deactivated, the focus gone).
  (new OvQHeldButtonWatcher(this))->watch(mySlider);

  auto *iconLabel = new OvQLabel(this, "throttleIcon");
  iconLabel->setPixmap(normalPixmap(myIconSet));
  iconLabel->setContentsMargins(3, 0, 0, 0);
  // Beside the slider; the room the tool bar gives beyond goes after it.
  layout->addWidget(iconLabel, 0, 3, Qt::AlignLeft | Qt::AlignVCenter);
  layout->setColumnStretch(3, 1);

  myLabel = new OvQLabel(myText, this, "throttleLabel");
  myLabel->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
  layout->addWidget(myLabel, 1, 1);
  // Taken before the label is first resized to height 0, because handleUsesTextLabelChanged()
  // restores this height when text shows again.
  myLabelHeight = myLabel->height();

  // The main window's tool button style says whether text labels show.
  QMainWindow *window = qobject_cast<QMainWindow *>(mainWindow);
  // A null main window trips the assertion; a widget that is not a QMainWindow passes it, but has
  // no style to follow, so the label stays as built.
  if (OVQ_ASSERT(mainWindow != NULL) && window != nullptr)
  {
    connect(window, &QMainWindow::toolButtonStyleChanged, this,
            [this](Qt::ToolButtonStyle style) { handleUsesTextLabelChanged(OvQTextUtil::isTextShown(style)); });
    handleUsesTextLabelChanged(OvQTextUtil::isTextShown(window->toolButtonStyle()));
  }

  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQToolRobotThrottle::~OvQToolRobotThrottle() = default;

QString OvQToolRobotThrottle::getToolText()
{
  return myText;
}

QPixmap OvQToolRobotThrottle::getToolPixmap()
{
  return normalPixmap(myIconSet);
}

int OvQToolRobotThrottle::robotId() const
{
  return myRobotId;
}

void OvQToolRobotThrottle::setRobotId(int robotId)
{
  // The old connection has to go first: the preferences are one object for all robots, and
  // connecting to it again would run handlePrefsChanged() twice for each change.
  if (myRobotId != 0 && myCmdPrefsPtr)
  {
    disconnect(myCmdPrefsPtr.data(), nullptr, this, nullptr);
    myCmdPrefsPtr = nullptr;
  }
  myRobotId = robotId;
  if (myRobotId == 0)
    return;

  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE))
    myCmdPrefsPtr = OvQRobotCommander::getUserPrefs(true);
  else
    myCmdPrefsPtr = nullptr;

  if (myCmdPrefsPtr)
  {
    connect(myCmdPrefsPtr.data(), &OvQUserPrefs::prefsChanged, this,
            &OvQToolRobotThrottle::handlePrefsChanged);
    // The signal reports later changes, so the present ratio is loaded by hand.
    handlePrefsChanged();
  }
  mySlider->setEnabled(!myCmdPrefsPtr.isNull());
}

void OvQToolRobotThrottle::handleSliderValueChanged(int value)
{
  // setValue() emits valueChanged before it returns, so a value being loaded arrives here too.
  // Without the flag it would be written back to the preferences it came from, and a ratio outside
  // the slider's range would be stored as its clamped value.
  if (myIsUpdatingSlider)
    return;
  if (myCmdPrefsPtr)
    myCmdPrefsPtr->setKeyThrottleRatio(value);
}

void OvQToolRobotThrottle::handlePrefsChanged()
{
  // Needs a bound tool; setRobotId() calls this after setting the pointer.
  if (!OVQ_ASSERT(myCmdPrefsPtr && (mySlider != NULL)))
    return;
  myIsUpdatingSlider = true;
  mySlider->setValue(myCmdPrefsPtr->getKeyThrottleRatio());
  myIsUpdatingSlider = false;
}

void OvQToolRobotThrottle::handleUsesTextLabelChanged(bool isUsingTextLabel)
{
  if (!OVQ_ASSERT(myLabel != NULL))
    return;
  if (isUsingTextLabel)
  {
    myLabel->resize(myLabel->width(), myLabelHeight);
    updateGeometry();
    myLabel->show();
  }
  else
  {
    myLabel->resize(myLabel->width(), 0);
    updateGeometry();
    myLabel->hide();
  }
}
