#include "OvQRobotCommandControls.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotCommander.h"
#include "OvQRobotToolkit.h"

#include <QIcon>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

namespace {
constexpr int COMBO_MIN_WIDTH = 100;
constexpr int COMMAND_COMBO_VISIBLE_ITEMS = 10;
constexpr int PARAM_MAX_LENGTH = 512;

// The widget's own enabled flag, whatever its parents show.
bool isOwnEnabled(const QWidget *widget)
{
  return !widget->testAttribute(Qt::WA_ForceDisabled);
}
}

OvQRobotCommandControls::OvQRobotCommandControls(QObject *parent, const QPixmap &commandPixmap,
                                                 const QPixmap &paramCommandPixmap,
                                                 bool isEmptyCommandShown, const char *name)
  : QObject(parent), myRobotId(0), myIsEmptyCommandShown(isEmptyCommandShown),
    myCommandPixmaps{commandPixmap, paramCommandPixmap}, myIsSendEnabled(true),
    myHasChosenCommand(false), myIsDescriptionStale(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

OvQRobotCommandControls::~OvQRobotCommandControls() = default;

QWidget *OvQRobotCommandControls::getParentWidget()
{
  return qobject_cast<QWidget *>(parent());
}

OvQComboBox *OvQRobotCommandControls::getCommandCombo()
{
  if (myCommandCombo.isNull())
  {
    myCommandCombo = new OvQComboBox(false, getParentWidget(), "commandCombo");
    myCommandCombo->setFocusPolicy(Qt::StrongFocus);
    myCommandCombo->setInsertPolicy(QComboBox::NoInsert);
    // Ten names show at once; a longer list scrolls, and every command the
    // server announced stays in it.
    myCommandCombo->setMaxVisibleItems(COMMAND_COMBO_VISIBLE_ITEMS);
    myCommandCombo->setMinimumWidth(COMBO_MIN_WIDTH);
    // Every refill sizes it to its names again, also once it is shown.
    myCommandCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    myCommandCombo->setToolTip(tr("Command name"));
    // The operator's choice, by mouse, wheel or keys, before its effects.
    connect(myCommandCombo, &QComboBox::textActivated, this, [this](const QString &command) {
      myChosenCommand = command.trimmed();
      myHasChosenCommand = true;
    });
    connect(myCommandCombo, &QComboBox::textActivated, this,
            &OvQRobotCommandControls::handleCombo);
    connect(myCommandCombo, &QComboBox::editTextChanged, this,
            &OvQRobotCommandControls::handleCombo);
  }
  return myCommandCombo;
}

OvQComboBox *OvQRobotCommandControls::getParamCombo()
{
  if (myParamCombo.isNull())
  {
    myParamCombo = new OvQComboBox(true, getParentWidget(), "paramCombo");
    myParamCombo->setFocusPolicy(Qt::StrongFocus);
    myParamCombo->setInsertPolicy(QComboBox::InsertAtTop);
    myParamCombo->setMinimumWidth(COMBO_MIN_WIDTH);
    if (QLineEdit *edit = myParamCombo->lineEdit())
      edit->setMaxLength(PARAM_MAX_LENGTH);
    myParamCombo->setToolTip(tr("Parameter"));
    connect(myParamCombo, &QComboBox::textActivated, this, &OvQRobotCommandControls::handleCombo);
    connect(myParamCombo, &QComboBox::editTextChanged, this,
            &OvQRobotCommandControls::handleCombo);
  }
  return myParamCombo;
}

int OvQRobotCommandControls::robotId() const
{
  return myRobotId;
}

void OvQRobotCommandControls::setRobotId(int robotId)
{
  myRobotId = robotId;
  if (!OVQ_ASSERT(myCommandCombo != NULL))
    return;
  // Robot 0 is no robot (the current robot once the last one has gone): it
  // has no commander to miss.
  OvQRobotCommander *commander = robotId != 0 ? OvQRobotCommander::getIt(robotId) : nullptr;
  if (robotId != 0)
    OVQ_ASSERT(commander != NULL);

  {
    QSignalBlocker blocker(myCommandCombo.data());
    myCommandCombo->clear();
  }
  if (commander != nullptr && robotId != 0)
  {
    QSignalBlocker blocker(myCommandCombo.data());
    if (myIsEmptyCommandShown)
      myCommandCombo->addItem(QString());
    QStringList names = commander->customCommands();
    OvQ::sortStringList(&names);
    for (const QString &name : names)
    {
      const QPixmap &pixmap = myCommandPixmaps[commander->isParamRequired(name) ? 1 : 0];
      if (pixmap.isNull())
        myCommandCombo->addItem(name);
      else
        myCommandCombo->addItem(QIcon(pixmap), name);
    }
    // The command chosen stays chosen where this robot offers it too;
    // elsewhere nothing is (never another command). Until a command has
    // been shown or chosen, the list shows its first entry.
    if (myHasChosenCommand)
      myCommandCombo->setCurrentIndex(myCommandCombo->findText(myChosenCommand));
    else if (!myCommandCombo->currentText().trimmed().isEmpty())
    {
      myChosenCommand = myCommandCombo->currentText().trimmed();
      myHasChosenCommand = true;
    }
    myCommandCombo->adjustSize();
    myCommandCombo->setEnabled(!names.isEmpty());
    blocker.unblock();
    // The description shown is the new robot's, also for a command kept.
    myIsDescriptionStale = !myCommandCombo->currentText().trimmed().isEmpty();
    handleCombo();
  }
  else
  {
    myCommandCombo->setEnabled(false);
    if (!myParamCombo.isNull())
      myParamCombo->setEnabled(false);
    // Nothing to send to and nothing to describe: Send goes off, and the
    // robot left takes its command's description with it.
    if (!myLastCommand.isEmpty())
    {
      myLastCommand.clear();
      emit descriptionChanged(QString());
    }
    if (myIsSendEnabled)
    {
      myIsSendEnabled = false;
      emit isSendEnabledChanged(false);
    }
  }
}

void OvQRobotCommandControls::showParam(const QString &text)
{
  if (myParamCombo.isNull())
    return;
  QSignalBlocker blocker(myParamCombo.data());
  myParamCombo->setEditText(text);
}

void OvQRobotCommandControls::handleCombo()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return;

  QString command = !myCommandCombo.isNull() ? myCommandCombo->currentText() : QString();
  QString param;
  if (!myParamCombo.isNull())
  {
    param = myParamCombo->currentText();
    if (!param.isEmpty())
      myLastParam = param;
  }
  command = command.trimmed();
  param = param.trimmed();

  bool isParamRequired = false;
  bool isSendEnabled = false;
  if (command.isEmpty())
  {
    isSendEnabled = false;
  }
  else if (commander->isParamRequired(command))
  {
    isParamRequired = true;
    isSendEnabled = !param.isEmpty();
  }
  else
  {
    isSendEnabled = true;
  }

  if (!myParamCombo.isNull() && isOwnEnabled(myParamCombo) != isParamRequired)
  {
    myParamCombo->setEnabled(isParamRequired);
    if (isParamRequired)
    {
      showParam(myLastParam);
      // Blanks alone are no parameter: Send stays off for them.
      isSendEnabled = !myLastParam.trimmed().isEmpty();
    }
    else
    {
      showParam(QString());
    }
  }

  if (command != myLastCommand || myIsDescriptionStale)
  {
    myIsDescriptionStale = false;
    myLastCommand = command;
    emit descriptionChanged(commander->commandDescription(command));
  }
  if (isSendEnabled != myIsSendEnabled)
  {
    myIsSendEnabled = isSendEnabled;
    emit isSendEnabledChanged(isSendEnabled);
  }
}

void OvQRobotCommandControls::handleSend()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return;

  const QString command =
    !myCommandCombo.isNull() ? myCommandCombo->currentText().trimmed() : QString();
  QString param;
  if (!myParamCombo.isNull() && isOwnEnabled(myParamCombo))
    param = myParamCombo->currentText().trimmed();
  if (command.isEmpty())
    return;

  if (param.isEmpty())
  {
    if (!commander->sendCommand(command))
      reportNotSent(command);
    return;
  }
  if (!commander->sendCommand(command, param))
  {
    // The parameter stays in its box for another try.
    reportNotSent(command);
    return;
  }

  if (myParamHistory.contains(param))
  {
    showParam(param);
    return;
  }
  myParamHistory.prepend(param);
  while (myParamHistory.size() > PARAM_HISTORY_SIZE)
    myParamHistory.removeLast();
  QSignalBlocker blocker(myParamCombo.data());
  myParamCombo->clear();
  myParamCombo->addItems(myParamHistory);
  myParamCombo->setCurrentIndex(0);
}

void OvQRobotCommandControls::reportNotSent(const QString &command)
{
  // The server lists its custom commands apart from the requests it
  // offers; a listed command it does not offer (or a link that is gone)
  // sends nothing, and the operator would otherwise wait for nothing.
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  const QString robotName = toolkit != nullptr ? toolkit->robotName() : QString();
  const QString text =
    toolkit != nullptr && !toolkit->dataExists(command)
      ? tr("Robot %1 lists the command %2 but does not offer it.\n\nThe command was not sent.").arg(robotName, command)
      : tr("The command %1 could not be sent to robot %2.").arg(command, robotName);
  qDebug("OvQRobotCommandControls::handleSend() %s not sent", qPrintable(command));
  OvQOptionalMessageBox::warning(QString(), getParentWidget(), OvQEnv::getIt()->getAppName(), text, tr("OK"));
}
