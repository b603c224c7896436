/*
 * Edits the robot server and two connection switches, and opens the request interval page on
 * demand. A toggled switch goes into the working copy at once, while the server text stays in its
 * field until savePrefs(). updateRestartNotice() compares the working copy with mySavedPrefs,
 * which is renewed whenever preferences are loaded or saved. Once the advanced page exists,
 * setting, saving and resetting preferences here is passed on to it, so both pages stay on the
 * same working copy.
 */
#include "OvQClientRobotPrefsBox.h"

#include "OvQAssert.h"
#include "OvQCheckBox.h"
#include "OvQClientRobotAdvancedPrefsBox.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQLoginInfoBox.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserPrefsSingleDialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMargins>
#include <QVBoxLayout>

#include <algorithm>

OvQClientRobotPrefsBox::OvQClientRobotPrefsBox(OvQClientRobotUserPrefs *prefs, QWidget *parent,
                                               const char *name)
  : OvQUserPrefsBox(nullptr, parent, name),
    mySavedPrefs(nullptr),
    myLoginInfoBox(nullptr),
    myTcpOnlyCheckBox(nullptr),
    myRetryConnectCheckBox(nullptr),
    myNoticeLabel(nullptr),
    myAdvancedButton(nullptr),
    myAdvancedBox(nullptr),
    myAdvancedDialog(nullptr),
    myConnectionGroup(nullptr)
{
  setMargin(15);
  setSpacing(20);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  if (prefs == nullptr)
    prefs = copyOfAppPrefs(new OvQClientRobotUserPrefs(false, this, "workingClientRobotPrefs"));
  mySavedPrefs = new OvQClientRobotUserPrefs(false, this, "savedClientRobotPrefs");
  mySavedPrefs->setPrefs(prefs);

  OvQEnv *env = OvQEnv::getIt();
  myLoginInfoBox = new OvQLoginInfoBox(nullptr, nullptr, this, "loginInfoBox",
                                       Qt::WindowFlags(), Qt::AlignLeft,
                                       OvQLoginInfoBox::ROW_SERVER, true);
  myLoginInfoBox->adjustSize();

  myConnectionGroup = new QGroupBox(tr("Connection"), this);
  QVBoxLayout *groupLayout = new QVBoxLayout(myConnectionGroup);
  groupLayout->setContentsMargins(6, 6, 6, 6);
  groupLayout->setSpacing(6);
  myTcpOnlyCheckBox = new OvQCheckBox(tr("&TCP/IP only"), myConnectionGroup, "tcpOnlyCheckBox");
  groupLayout->addWidget(myTcpOnlyCheckBox);
  myRetryConnectCheckBox = new OvQCheckBox(tr("Retr&y until connection established"),
                                           myConnectionGroup, "retryConnectCheckBox");
  groupLayout->addWidget(myRetryConnectCheckBox);
  myNoticeLabel = new OvQLabel(myConnectionGroup, "noticeLabel");
  myNoticeLabel->setWordWrap(true);
  myNoticeLabel->setTextFormat(Qt::PlainText);
  groupLayout->addWidget(myNoticeLabel);

  OvQHBox *buttonRow = new OvQHBox(this, "advancedRow");
  OvQLabel *filler = new OvQLabel(buttonRow, "filler");
  buttonRow->setStretchFactor(filler, 1);
  myAdvancedButton = new OvQPushButton(tr("&Advanced..."), buttonRow, "advancedButton");
  connect(myAdvancedButton, &QPushButton::clicked, this,
          &OvQClientRobotPrefsBox::handleAdvancedButtonClicked);

  myLoginInfoBox->loadServerPrefs(env->getRobotServerUserPrefs());

  // Needs the widgets above: it sets both check boxes, writes to the notice label and loads the
  // server field.
  setUserPrefs(prefs);

  // The notice takes its room from the start, so that showing it later
  // does not move the rest of the page. The room follows the label's width
  // and font as the dialog lays the page out: taken once here, before the
  // page is in its dialog, it left the last words of the notice out.
  groupLayout->activate();
  // The 12 is the left and right margin of 6 each that the group's layout was given. If the
  // group's present width leaves less than 200, its size hint is tried, and 200 is the floor:
  // contents 100 wide give 88, so a hint of 260 is used instead and gives 248.
  int width = myConnectionGroup->contentsRect().width() - 12;
  if (width < 200)
    width = myConnectionGroup->sizeHint().width() - 12;
  if (width < 200)
    width = 200;
  myNoticeLabel->setMinimumWidth(width);
  // The filter sees only events from here on, so the room for the starting width is reserved by
  // the direct call that follows.
  myNoticeLabel->installEventFilter(this);
  reserveNoticeRoom(width);
}

bool OvQClientRobotPrefsBox::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == myNoticeLabel && myNoticeLabel != nullptr)
  {
    switch (event->type())
    {
    // A resize event arrives after the widget has its new size, so width() below is already the
    // new width.
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
      reserveNoticeRoom(myNoticeLabel->width());
      break;
    default:
      break;
    }
  }
  // The result is the base class's, so the handling above does not hold any event back from the
  // label.
  return OvQUserPrefsBox::eventFilter(watched, event);
}

void OvQClientRobotPrefsBox::reserveNoticeRoom(int width)
{
  // The height the label needs for the whole notice at that width, as the
  // label wraps it: its contents margins and margin around the text.
  const QMargins margins = myNoticeLabel->contentsMargins();
  const int frame = 2 * (myNoticeLabel->margin() + myNoticeLabel->frameWidth());
  // Takes off what surrounds the text and keeps at least 1, so the rectangle to wrap in has a
  // positive width. With a label margin of 2, no frame and no contents margins, a width of 204
  // leaves 200 for the text, and the same 4 is added to the height below.
  const int textWidth = std::max(1, width - margins.left() - margins.right() - frame);
  // Measures the full notice and not the label's present text, so the room is the same while the
  // label is empty.
  const QRect text = myNoticeLabel->fontMetrics().boundingRect(
    QRect(0, 0, textWidth, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, restartNoticeText());
  const int height = text.height() + margins.top() + margins.bottom() + frame;
  // Setting the height can cause a new layout and another resize event, which leads back here
  // through eventFilter(). Stopping when nothing changes ends that circle.
  if (height == myNoticeLabel->minimumHeight() && height == myNoticeLabel->maximumHeight())
    return;
  // Equal minimum and maximum fix the height, so the layout can neither squeeze the label nor
  // stretch it.
  myNoticeLabel->setMinimumHeight(height);
  myNoticeLabel->setMaximumHeight(height);
}

OvQClientRobotPrefsBox::~OvQClientRobotPrefsBox() = default;

QString OvQClientRobotPrefsBox::restartNoticeText()
{
  return tr("Connection changes will take effect the next time that the application is run.");
}

// The advanced page uses this lookup too, so both pages take the same object for the live one.
OvQClientRobotUserPrefs *OvQClientRobotPrefsBox::findAppClientRobotUserPrefs()
{
  const int robotId = OvQEnv::getIt()->getCurrentRobotId();
  if (robotId == 0)
    return nullptr;
  OvQClientRobotToolkit *toolkit =
    dynamic_cast<OvQClientRobotToolkit *>(OvQRobotToolkit::getIt(robotId));
  if (toolkit == nullptr)
    return nullptr;
  return toolkit->getClientRobotUserPrefs();
}

QString OvQClientRobotPrefsBox::getTabLabel()
{
  return tr("&Comm");
}

OvQUserPrefs *OvQClientRobotPrefsBox::getAppUserPrefs()
{
  return findAppClientRobotUserPrefs();
}

OvQClientRobotUserPrefs *OvQClientRobotPrefsBox::getClientRobotUserPrefs()
{
  return qobject_cast<OvQClientRobotUserPrefs *>(myUserPrefs);
}

void OvQClientRobotPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  setUserPrefs(qobject_cast<OvQClientRobotUserPrefs *>(prefs));
}

void OvQClientRobotPrefsBox::setUserPrefs(OvQClientRobotUserPrefs *prefs)
{
  // The switches are disconnected while their values are loaded; otherwise setChecked() would run
  // the handlers as if the user had clicked, and with null preferences these would fail their
  // assertion. It also keeps a second load from connecting the handlers twice, which would run
  // them twice for each click.
  if (myUserPrefs != nullptr)
  {
    disconnect(myTcpOnlyCheckBox, &QCheckBox::toggled, this,
               &OvQClientRobotPrefsBox::handleTcpOnlyToggled);
    disconnect(myRetryConnectCheckBox, &QCheckBox::toggled, this,
               &OvQClientRobotPrefsBox::handleRetryConnectToggled);
  }
  OvQUserPrefsBox::setUserPrefs(prefs);
  if (prefs != nullptr)
  {
    // The saved values are taken from the very preferences being loaded, so updateRestartNotice()
    // finds no difference below and the notice is empty after each load.
    mySavedPrefs->setPrefs(prefs);
    myTcpOnlyCheckBox->setChecked(prefs->isTcpOnly());
    myTcpOnlyCheckBox->setEnabled(true);
    connect(myTcpOnlyCheckBox, &QCheckBox::toggled, this,
            &OvQClientRobotPrefsBox::handleTcpOnlyToggled);
    myRetryConnectCheckBox->setChecked(prefs->isRetryConnect());
    myRetryConnectCheckBox->setEnabled(true);
    connect(myRetryConnectCheckBox, &QCheckBox::toggled, this,
            &OvQClientRobotPrefsBox::handleRetryConnectToggled);
  }
  else
  {
    myTcpOnlyCheckBox->setChecked(false);
    myTcpOnlyCheckBox->setEnabled(false);
    myRetryConnectCheckBox->setChecked(false);
    myRetryConnectCheckBox->setEnabled(false);
  }
  updateRestartNotice();
  myLoginInfoBox->loadServerPrefs(OvQEnv::getIt()->getRobotServerUserPrefs());
  // The advanced page was created with an earlier working copy and has to follow to the new one,
  // or the two pages would edit different objects.
  if (myAdvancedBox != nullptr)
    myAdvancedBox->setUserPrefs(prefs);
}

void OvQClientRobotPrefsBox::handleTcpOnlyToggled(bool isOn)
{
  OvQClientRobotUserPrefs *up = getClientRobotUserPrefs();
  if (OVQ_ASSERT(up != NULL))
    up->setTcpOnly(isOn);
  updateRestartNotice();
}

void OvQClientRobotPrefsBox::handleRetryConnectToggled(bool isOn)
{
  OvQClientRobotUserPrefs *up = getClientRobotUserPrefs();
  if (OVQ_ASSERT(up != NULL))
    up->setRetryConnect(isOn);
  updateRestartNotice();
}

void OvQClientRobotPrefsBox::updateRestartNotice()
{
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  // The comparison is by value, so undoing a change withdraws the notice: with "TCP/IP only" saved
  // as off, ticking the box shows the text and unticking it empties the label again.
  const bool isChanged = prefs != nullptr && mySavedPrefs != nullptr &&
                         (prefs->isTcpOnly() != mySavedPrefs->isTcpOnly() ||
                          prefs->isRetryConnect() != mySavedPrefs->isRetryConnect());
  myNoticeLabel->setText(isChanged ? restartNoticeText() : QString());
  myNoticeLabel->repaint();
}

void OvQClientRobotPrefsBox::showServerPrefs(OvQRobotServerUserPrefs *prefs)
{
  if (prefs != nullptr && myLoginInfoBox != nullptr)
    myLoginInfoBox->loadServerPrefs(prefs);
}

void OvQClientRobotPrefsBox::handleAdvancedButtonClicked()
{
  // Dialog and page are made once, on the first click, with the working copy of that moment;
  // setUserPrefs() passes on any later one. The dialog is a child of this page, which therefore
  // deletes it.
  if (myAdvancedDialog == nullptr)
  {
    myAdvancedDialog = new OvQUserPrefsSingleDialog(
      tr("%1 - Advanced Comm Preferences").arg(OvQEnv::getIt()->getAppName()), this,
      "advancedCommDialog", false);
    myAdvancedBox = new OvQClientRobotAdvancedPrefsBox(getClientRobotUserPrefs(),
                                                       myAdvancedDialog, "advancedCommBox");
    myAdvancedDialog->setPrefsBox(myAdvancedBox);
  }
  myAdvancedDialog->exec();
}

void OvQClientRobotPrefsBox::savePrefs()
{
  if (myLoginInfoBox != nullptr)
  {
    // The server is stored straight in the environment's server preferences and is not part of the
    // working copy.
    OvQRobotServerUserPrefs *serverPrefs = OvQEnv::getIt()->getRobotServerUserPrefs();
    // A port that is no TCP port is never stored (verifyInput() refuses
    // it): the next start would connect to another server.
    if (serverPrefs != nullptr &&
        OvQRobotServerInfo::findPortOutOfRange(myLoginInfoBox->getServerText()).isNull())
    {
      serverPrefs->setCurrent(myLoginInfoBox->getServerText());
      // Loads the field again from the preferences, so that it shows them as they are after the
      // change.
      myLoginInfoBox->loadServerPrefs(serverPrefs);
    }
  }
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  if (prefs != nullptr)
  {
    // The saved values are renewed before the notice is updated, so the comparison finds both
    // equal and the notice goes away.
    mySavedPrefs->setPrefs(prefs);
    updateRestartNotice();
  }
  // The interval cells have to be in the shared working copy before the base class saves it; in
  // the other order, edits still in the table would miss this save.
  if (myAdvancedBox != nullptr)
    myAdvancedBox->savePrefs();
  OvQUserPrefsBox::savePrefs();
}

bool OvQClientRobotPrefsBox::verifyInput(bool showMessages)
{
  if (myLoginInfoBox == nullptr)
    return true;
  const QString refused = OvQRobotServerInfo::findPortOutOfRange(myLoginInfoBox->getServerText());
  // A null string means that no port was refused; any other result is the refused text, which the
  // message below quotes.
  if (refused.isNull())
    return true;
  if (!showMessages)
    return false;
  OvQMessageBox box(this, "invalidServerBox");
  box.setWindowTitle(tr("%1 - Invalid Robot Server").arg(OvQEnv::getIt()->getAppName()));
  box.setIcon(2);
  // The message repeats what the user typed, and plain text keeps any markup characters in it from
  // being interpreted.
  box.setTextFormat(Qt::PlainText);
  box.setText(OvQRobotServerInfo::portOutOfRangeMessage(refused));
  box.setButtonText(0, tr("OK"));
  box.setDefaultButton(0);
  box.setEscapeButton(0);
  box.exec();
  return false;
}

void OvQClientRobotPrefsBox::resetPrefs()
{
  // The advanced page exists only after the first click of its button; without it there are no
  // interval cells to put back.
  if (myAdvancedBox != nullptr)
    myAdvancedBox->resetPrefs();
  OvQUserPrefsBox::resetPrefs();
}
