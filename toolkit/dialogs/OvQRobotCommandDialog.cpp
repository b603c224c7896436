/*
 * Lays out the window that sends a robot's custom commands and connects it to
 * OvQRobotCommandControls, which does the choosing and sending. A click on Send goes straight to
 * the controls' handleSend(); back from them come the description, which setDescription() shows,
 * and the enabled state of the Send button. The constructor makes these connections before its
 * first setRobotId(), so what that call announces already reaches the label and the button. Later
 * robot changes take the same path: setRobotId() renews the caption, then hands the id on to the
 * controls.
 */
#include "OvQRobotCommandDialog.h"

#include "OvQAssert.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQRobotCommandControls.h"
#include "OvQRobotToolkit.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QKeySequence>
#include <QVBoxLayout>

namespace {
constexpr int LAYOUT_MARGIN = 6;
constexpr int DESCRIPTION_SPACING = 15;
constexpr int BUTTON_SPACING = 8;
constexpr int COMMAND_DIALOG_WIDTH = 300;
constexpr int DIALOG_MAX_WIDTH = 640;
constexpr int DIALOG_MAX_HEIGHT = 480;
// Used for the shortcut and for the tooltip, so the two cannot differ.
const char *const SEND_KEY = "Ctrl+S";
}

OvQRobotCommandDialog::OvQRobotCommandDialog(int robotId, const QIcon &sendIconSet,
                                             const QPixmap &commandPixmap,
                                             const QPixmap &paramCommandPixmap,
                                             const QString &caption, QWidget *parent,
                                             const char *name, bool isModal,
                                             Qt::WindowFlags flags, bool isFollowingCurrentRobot)
  : QDialog(parent, flags), myRobotId(0), myControls(nullptr), myDescriptionLabel(nullptr),
    mySendButton(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  setWindowTitle(caption);
  setSizeGripEnabled(true);

  myControls = new OvQRobotCommandControls(this, commandPixmap, paramCommandPixmap, false,
                                           "robotCommandControls");
  // Both boxes must be asked for before the controls' first setRobotId(), which is called at the
  // end of this constructor.
  OvQComboBox *commandCombo = myControls->getCommandCombo();
  OvQComboBox *paramCombo = myControls->getParamCombo();

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(LAYOUT_MARGIN, LAYOUT_MARGIN, LAYOUT_MARGIN, LAYOUT_MARGIN);

  grid->addWidget(new OvQLabel(commandCombo, tr("&Command:"), this), 0, 0);
  grid->addWidget(commandCombo, 0, 1, 1, 3);
  grid->addWidget(new OvQLabel(paramCombo, tr("&Parameter:"), this), 1, 0);
  grid->addWidget(paramCombo, 1, 1, 1, 3);
  grid->setRowMinimumHeight(2, DESCRIPTION_SPACING);

  grid->addWidget(new OvQLabel(tr("Description:"), this), 3, 0, Qt::AlignTop);
  // The description is the server's text: never read as markup.
  myDescriptionLabel = new OvQLabel(this, "descriptionLabel");
  myDescriptionLabel->setTextFormat(Qt::PlainText);
  myDescriptionLabel->setText(QStringLiteral("\n\n"));
  // Keeps the room of three lines for shorter texts too: a line spacing of 16 pixels gives a
  // height of 48.
  myDescriptionLabel->setMinimumHeight(myDescriptionLabel->fontMetrics().lineSpacing() * 3);
  myDescriptionLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  myDescriptionLabel->setWordWrap(true);
  grid->addWidget(myDescriptionLabel, 3, 1, 1, 3);

  QVBoxLayout *buttonRow = new QVBoxLayout();
  buttonRow->addSpacing(BUTTON_SPACING);
  OvQPushButtonBar *buttonBar = new OvQPushButtonBar(this, "buttonBar");
  buttonRow->addWidget(buttonBar);
  grid->addLayout(buttonRow, 4, 0, 1, 4);

  connect(myControls, &OvQRobotCommandControls::descriptionChanged, this,
          &OvQRobotCommandDialog::setDescription);

  mySendButton = new OvQPushButton(sendIconSet, tr("&Send"), buttonBar, "sendButton");
  connect(myControls, &OvQRobotCommandControls::isSendEnabledChanged, mySendButton,
          &OvQPushButton::setEnabled);
  connect(mySendButton, &QPushButton::clicked, myControls, &OvQRobotCommandControls::handleSend);
  const QString sendKey = QString::fromLatin1(SEND_KEY);
  // A button has one shortcut, so this takes the place of the one Qt derives from the ampersand in
  // the text; setting the text again later would undo it.
  mySendButton->setShortcut(QKeySequence(sendKey));
  mySendButton->setToolTip(tr("Send command to robot (%1)").arg(sendKey));

  OvQPushButton *closeButton = new OvQPushButton(tr("&Close"), buttonBar, "closeButton");
  closeButton->setDefault(false);
  // Push buttons in a QDialog are auto-default unless told otherwise; left so, Enter could close
  // the dialog.
  closeButton->setAutoDefault(false);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

  adjustSize();
  resize(COMMAND_DIALOG_WIDTH, height());
  setMinimumWidth(COMMAND_DIALOG_WIDTH);
  setMinimumHeight(height());
  setMaximumSize(DIALOG_MAX_WIDTH, DIALOG_MAX_HEIGHT);

  setRobotId(robotId);

  // Registered last, so that a robot change reported by the environment meets a dialog whose
  // widgets all exist.
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQRobotCommandDialog::~OvQRobotCommandDialog() = default;

int OvQRobotCommandDialog::robotId() const
{
  return myRobotId;
}

// The id is stored even when no toolkit is found for it; the caption then falls back to the
// application's name, as it does for robot 0 and for an empty robot name.
void OvQRobotCommandDialog::setRobotId(int robotId)
{
  myRobotId = robotId;
  QString robotName;
  if (robotId != 0)
  {
    if (OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId))
      robotName = toolkit->robotName();
  }
  // Without a robot the caption is the application's name alone.
  const QString appName = OvQEnv::getIt()->getAppName();
  // Both names go in with one arg() call, so a "%2" inside the application's name is not replaced
  // by the robot's.
  setWindowTitle(robotName.isEmpty() ? appName : tr("%1 - %2").arg(appName, robotName));

  if (!OVQ_ASSERT(myControls != NULL))
    return;
  myControls->setRobotId(robotId);
}

// The minimum size only rises here, so the window does not jump back and forth as commands are
// chosen. From a minimum height of 220, a text that makes the dialog 260 high sets the minimum to
// 260, and a one-line text after it leaves it there.
void OvQRobotCommandDialog::setDescription(const QString &description)
{
  if (myDescriptionLabel != nullptr)
  {
    myDescriptionLabel->setText(description);
    myDescriptionLabel->adjustSize();
  }
  const int oldMinWidth = minimumWidth();
  const int oldMinHeight = minimumHeight();
  adjustSize();
  if (width() > oldMinWidth)
    setMinimumWidth(width());
  if (height() > oldMinHeight)
    setMinimumHeight(height());
}
