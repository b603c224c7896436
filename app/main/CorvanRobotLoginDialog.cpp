#include "CorvanRobotLoginDialog.h"

#include "CorvanToolkitInitializer.h"
#include "OvQActionPlusString.h"
#include "OvQAssert.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQLoginInfoBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQRobotToolkit.h"
#include "OvQUserInfo.h"
#include "OvQUserNameUserPrefs.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPalette>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

CorvanRobotLoginDialog::CorvanRobotLoginDialog(const QString &caption, OvQActionPlusString *addRobotAction,
                                               OvQUserNameUserPrefs *userNamePrefs,
                                               OvQRobotServerUserPrefs *serverPrefs, QWidget *parent,
                                               const char *name, bool modal, Qt::WindowFlags flags)
  : QDialog(parent, flags),
    myAddRobotActionPtr(addRobotAction),
    myUserNamePrefsPtr(userNamePrefs),
    myServerPrefsPtr(serverPrefs),
    myLoginBox(nullptr),
    myMessageLabel(nullptr),
    myReplacesLabel(nullptr),
    myConnectButton(nullptr),
    myCancelButton(nullptr),
    myToolkitWatch(new QObject(this)),
    myRobotId(0),
    myIsAutoConnect(false),
    myToolkitInitializer(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(modal);
  setWindowTitle(caption);
  QPalette whitePalette = palette();
  whitePalette.setColor(QPalette::Window, Qt::white);
  setPalette(whitePalette);
  setAutoFillBackground(true);
  setSizeGripEnabled(false);

  QVBoxLayout *layout = new QVBoxLayout(this);
  if (!OVQ_ASSERT(layout != NULL))
    return;
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  layout->addSpacing(15);

  QHBoxLayout *loginRow = new QHBoxLayout();
  layout->addLayout(loginRow);
  loginRow->addSpacing(15);
  OvQLabel *robotLabel = new OvQLabel(this, "robotLabel");
  robotLabel->setPixmap(OvQEnv::getIt()->getPixmap(QStringLiteral("robot.png"), QStringLiteral("splash/")));
  robotLabel->setAlignment(Qt::AlignCenter);
  loginRow->addWidget(robotLabel);
  loginRow->addSpacing(20);
  myLoginBox = new OvQLoginInfoBox(userNamePrefs, serverPrefs, this, "loginBox", Qt::WindowFlags(),
                                   Qt::AlignLeft,
                                   OvQLoginInfoBox::ROW_USER_NAME | OvQLoginInfoBox::ROW_PASSWORD |
                                       OvQLoginInfoBox::ROW_SERVER,
                                   true);
  // It connects one server: a list of the shared history is offered server
  // by server, each as it was written, never as one server.
  myLoginBox->loadSingleServers(serverPrefs);
  loginRow->addWidget(myLoginBox, 2, Qt::AlignVCenter);
  loginRow->addSpacing(15);

  QHBoxLayout *replacesRow = new QHBoxLayout();
  layout->addLayout(replacesRow);
  replacesRow->addSpacing(15);
  myReplacesLabel = new OvQLabel(this, "replacesLabel");
  myReplacesLabel->setTextFormat(Qt::PlainText);
  myReplacesLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Its room is kept from the start, so that the line showing moves
  // nothing; a long server is shortened in the middle to the width the
  // dialog has, never widening it.
  myReplacesLabel->setMinimumHeight(QFontMetrics(myReplacesLabel->font()).lineSpacing());
  myReplacesLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  replacesRow->addWidget(myReplacesLabel, 1);
  myReplacesLabel->installEventFilter(this);
  connect(myLoginBox, &OvQLoginInfoBox::serverNameChanged, this, [this] { updateReplacesLabel(); });

  QHBoxLayout *messageRow = new QHBoxLayout();
  layout->addLayout(messageRow);
  messageRow->addSpacing(15);
  myMessageLabel = new OvQLabel(this, "messageLabel");
  // Texts from a robot server are shown as they are, never as markup.
  myMessageLabel->setTextFormat(Qt::PlainText);
  myMessageLabel->setWordWrap(true);
  myMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  myMessageLabel->setText(QStringLiteral("\n\n"));
  myMessageLabel->setMinimumHeight(QFontMetrics(myMessageLabel->font()).lineSpacing() * 2);
  messageRow->addWidget(myMessageLabel, 1);

  layout->addSpacing(10);
  QHBoxLayout *buttonRow = new QHBoxLayout();
  buttonRow->setSpacing(10);
  layout->addLayout(buttonRow);
  buttonRow->addStretch(1);
  myConnectButton = new OvQPushButton(tr("C&onnect"), this, "connectButton");
  myConnectButton->setDefault(true);
  myConnectButton->setEnabled(myLoginBox->isConnectable());
  connect(myLoginBox, &OvQLoginInfoBox::connectableChanged, myConnectButton, &OvQPushButton::setEnabled);
  connect(myConnectButton, &QPushButton::clicked, this, &CorvanRobotLoginDialog::accept);
  buttonRow->addWidget(myConnectButton);
  myCancelButton = new OvQPushButton(tr("&Cancel"), this, "cancelButton");
  connect(myCancelButton, &QPushButton::clicked, this, &CorvanRobotLoginDialog::reject);
  buttonRow->addWidget(myCancelButton);

  myToolkitInitializer = CorvanToolkitInitializer::getIt();
  reset(false);
}

CorvanRobotLoginDialog::~CorvanRobotLoginDialog() = default;

QString CorvanRobotLoginDialog::promptText()
{
  return tr("Please enter the user and robot information, and then press Connect.");
}

bool CorvanRobotLoginDialog::isServerOf(const QString &serverList, const OvQRobotServerInfo &server)
{
  const QString host = QString::fromLatin1(server.serverHostName());
  for (const QString &entry : OvQRobotServerInfo::parseServerList(serverList))
  {
    if (OvQRobotServerInfo::parseHost(entry) == host && OvQRobotServerInfo::parsePort(entry) == server.serverPort())
      return true;
  }
  return false;
}

QString CorvanRobotLoginDialog::replacedEntryOf(const QString &serverList, const OvQRobotServerInfo &server) const
{
  if (myChosenServer.isEmpty() || OvQRobotServerInfo::isPortOutOfRange(myChosenServer) ||
      server.serverHostName()[0] == '\0' || isServerOf(serverList, server))
    return QString();
  const OvQRobotServerInfo chosen(myChosenServer);
  if (qstrcmp(chosen.serverHostName(), server.serverHostName()) == 0 && chosen.serverPort() == server.serverPort())
    return QString();
  for (const QString &entry : OvQRobotServerInfo::parseServerList(serverList))
  {
    if (isServerOf(entry, chosen))
      return entry;
  }
  return QString();
}

QString CorvanRobotLoginDialog::replacedEntry() const
{
  if (myServerPrefsPtr == nullptr || myLoginBox == nullptr)
    return QString();
  const QString text = myLoginBox->getServerText().trimmed();
  if (text.isEmpty() || text.contains(QLatin1Char(',')) || OvQRobotServerInfo::isPortOutOfRange(text))
    return QString();
  return replacedEntryOf(myServerPrefsPtr->getCurrent(), OvQRobotServerInfo(text));
}

QString CorvanRobotLoginDialog::replaceEntry(const QString &serverList, const QString &entry,
                                             const QString &replacement)
{
  QStringList pieces = serverList.split(QLatin1Char(','));
  for (QString &piece : pieces)
  {
    const QString trimmed = piece.trimmed();
    if (trimmed != entry)
      continue;
    const int start = piece.indexOf(trimmed);
    piece.replace(start, trimmed.size(), replacement);
    break;
  }
  return pieces.join(QLatin1Char(','));
}

void CorvanRobotLoginDialog::updateReplacesLabel()
{
  if (myReplacesLabel == nullptr)
    return;
  const QString entry = replacedEntry();
  if (entry.isNull())
  {
    myReplacesLabel->clear();
    myReplacesLabel->setToolTip(QString());
    return;
  }
  const QString words = tr("Replaces saved server %1");
  const QString text = words.arg(entry);
  const QFontMetrics metrics(myReplacesLabel->font());
  const int room = myReplacesLabel->contentsRect().width();
  if (room <= 0 || metrics.horizontalAdvance(text) <= room)
  {
    myReplacesLabel->setText(text);
  }
  else
  {
    // The entry gives up the width the words around it need.
    const int entryRoom = std::max(0, room - metrics.horizontalAdvance(words.arg(QString())));
    myReplacesLabel->setText(words.arg(metrics.elidedText(entry, Qt::ElideMiddle, entryRoom)));
  }
  myReplacesLabel->setToolTip(text);
}

OvQClientRobotToolkit *CorvanRobotLoginDialog::connectedClientToolkit(int robotId)
{
  if (robotId == 0)
    return nullptr;
  OvQClientRobotToolkit *toolkit = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotId));
  if (toolkit == nullptr || !toolkit->isConnected())
    return nullptr;
  return toolkit;
}

void CorvanRobotLoginDialog::showMessage(const QString &text)
{
  if (myMessageLabel == nullptr)
    return;
  // Before it is laid out the line has no width of its own to wrap to.
  const int room = myMessageLabel->isVisible() ? myMessageLabel->contentsRect().width() : 0;
  myMessageLabel->setText(wrappableText(text, myMessageLabel->fontMetrics(), room));
  myMessageLabel->repaint();
}

void CorvanRobotLoginDialog::followConnectable()
{
  if (myConnectButton != nullptr && myLoginBox != nullptr)
    myConnectButton->setEnabled(myLoginBox->isConnectable());
}

void CorvanRobotLoginDialog::polish()
{
  ensurePolished();
}

void CorvanRobotLoginDialog::setSelectedRobotServer(const QString &serverText)
{
  if (!OVQ_ASSERT(myLoginBox != NULL))
    return;
  myLoginBox->setSelectedRobotServer(serverText);
  myChosenServer = serverText.trimmed();
  updateReplacesLabel();
}

void CorvanRobotLoginDialog::setAutoConnect(bool isAutoConnect)
{
  myIsAutoConnect = isAutoConnect;
}

void CorvanRobotLoginDialog::handleStatusMessageChanged(const QString &text)
{
  showMessage(text);
}

void CorvanRobotLoginDialog::handleErrorMessageChanged(const QString &text)
{
  showMessage(text);
}

void CorvanRobotLoginDialog::reset()
{
  reset(false);
}

void CorvanRobotLoginDialog::clear()
{
  showMessage(QString());
}

void CorvanRobotLoginDialog::accept()
{
  if (!OVQ_ASSERT((myLoginBox != NULL) && (myToolkitInitializer != NULL)))
    return;

  // A port that is no TCP port would reach another server.
  const QString refused = OvQRobotServerInfo::findPortOutOfRange(myLoginBox->getServerText());
  if (!refused.isNull())
  {
    showMessage(OvQRobotServerInfo::portOutOfRangeMessage(refused));
    return;
  }

  const OvQRobotServerInfo server(myLoginBox->getServerHost(0), myLoginBox->getServerPort(0), QString());
  const OvQUserInfo user(myLoginBox->getUserName(), myLoginBox->getPassword());
  const QString serverText = QString::fromLatin1(server.serverText());

  showMessage(tr("Connecting to %1").arg(serverText));
  if (myConnectButton != nullptr)
    myConnectButton->setEnabled(false);
  myLoginBox->setEnabled(false);

  // Only a robot that is connected counts as added already; a registered one
  // that is not (still trying, or lost) is connected anew, which replaces it.
  const int existingId = OvQEnv::getIt()->getRobotIdByName(serverText);
  if (connectedClientToolkit(existingId) != nullptr)
  {
    qDebug("CorvanRobotLoginDialog::accept() %s is already connected", serverText.toLatin1().constData());
    myRobotId = existingId;
    handleInitialized();
    return;
  }

  myToolkitInitializer->setStatusDisplay(this);
  myRobotId = myToolkitInitializer->connectToRobot(user, server);
  if (myRobotId == 0)
  {
    // Nothing was started: the fields are given back with a reason, rather
    // than left waiting for a robot that will never report.
    reset(true);
    handleErrorMessageChanged(tr("Could not connect to %1.").arg(serverText));
    return;
  }
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  if (toolkit == nullptr)
    return;
  // Through a watcher of its own, not the dialog: the initializer takes
  // every connection from the toolkit to its status display away when the
  // toolkit reports itself initialized, before this one would be called.
  // The robot id keeps a robot given up earlier from answering for this one.
  const int robotId = myRobotId;
  connect(toolkit, &OvQRobotToolkit::initialized, myToolkitWatch, [this, robotId] {
    if (robotId == myRobotId)
      handleInitialized();
  });
  // One that initialized during the call reports nothing more.
  if (toolkit->isInitialized())
    handleInitialized();
}

void CorvanRobotLoginDialog::handleInitialized()
{
  QString userName;
  if (myLoginBox != nullptr)
  {
    myLoginBox->setEnabled(true);
    userName = myLoginBox->getUserName();
  }
  followConnectable();

  OvQClientRobotToolkit *toolkit = connectedClientToolkit(myRobotId);
  if (toolkit == nullptr)
  {
    reset(true);
    return;
  }

  const OvQRobotServerInfo server(toolkit->serverHostName(), toolkit->serverPort(), QString());
  const QString hostText = QString::fromLatin1(server.hostText());
  if (myServerPrefsPtr != nullptr)
  {
    // The splash shares these preferences: a robot of its saved list (a
    // fleet reconnected one robot at a time) leaves that list to the next
    // start; a server connected in place of the entry this showing was
    // chosen for (a lost robot that moved) takes that entry's place, the
    // other robots staying; any other server becomes the newest.
    const QString list = myServerPrefsPtr->getCurrent();
    const QString replaced = replacedEntryOf(list, server);
    if (!replaced.isNull())
      myServerPrefsPtr->setCurrent(replaceEntry(list, replaced, hostText));
    else if (!isServerOf(list, server))
      myServerPrefsPtr->setCurrent(hostText);
    myServerPrefsPtr->saveState();
  }
  if (myUserNamePrefsPtr != nullptr)
  {
    myUserNamePrefsPtr->setCurrent(userName);
    myUserNamePrefsPtr->saveState();
  }

  hide();
  reset(false);
  if (myAddRobotActionPtr != nullptr)
    myAddRobotActionPtr->activate(hostText);
  QDialog::accept();
}

void CorvanRobotLoginDialog::reset(bool shutdownRobot)
{
  if (!OVQ_ASSERT(myToolkitInitializer != NULL))
    return;
  if (myRobotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
    if (shutdownRobot && toolkit != nullptr)
    {
      qDebug("CorvanRobotLoginDialog::reset(true) about to shutdown robot %i", myRobotId);
      myToolkitInitializer->shutdownToolkit(toolkit);
    }
    myRobotId = 0;
  }
  if (myLoginBox != nullptr)
  {
    myLoginBox->clearPassword();
    myLoginBox->setEnabled(true);
    // Disabling the box while it connected sent the focus elsewhere: the
    // operator's next keys go to the password again (the user name when
    // none is known), on every show of the reused dialog as on its first.
    myLoginBox->setInitialFocus();
  }
  followConnectable();
  if (!shutdownRobot)
    showMessage(promptText());
}

void CorvanRobotLoginDialog::reject()
{
  reset(true);
  QDialog::reject();
}

void CorvanRobotLoginDialog::done(int result)
{
  myChosenServer.clear();
  updateReplacesLabel();
  QDialog::done(result);
}

bool CorvanRobotLoginDialog::eventFilter(QObject *watched, QEvent *event)
{
  // The line shortens its entry to the width the layout gives it.
  if (watched == myReplacesLabel && event->type() == QEvent::Resize)
    updateReplacesLabel();
  return QDialog::eventFilter(watched, event);
}

void CorvanRobotLoginDialog::showEvent(QShowEvent *event)
{
  reset(false);
  updateReplacesLabel();
  QDialog::showEvent(event);
  if (myIsAutoConnect && myConnectButton != nullptr)
    myConnectButton->animateClick();
}

void CorvanRobotLoginDialog::hideEvent(QHideEvent *event)
{
  if (myToolkitInitializer != nullptr)
    myToolkitInitializer->setStatusDisplay(nullptr);
  QDialog::hideEvent(event);
}

void CorvanRobotLoginDialog::closeEvent(QCloseEvent *event)
{
  if (myToolkitInitializer != nullptr)
    myToolkitInitializer->setStatusDisplay(nullptr);
  QDialog::closeEvent(event);
}
