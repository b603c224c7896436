#include "CorvanSplashDialog.h"

#include "CorvanCopyrightNotice.h"
#include "CorvanQuit.h"
#include "OvQEnv.h"
#include "OvQKeyRepeats.h"
#include "OvQLabel.h"
#include "OvQLoginInfoBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <algorithm>

namespace {
const int DIALOG_WIDTH = 480;
const int DIALOG_HEIGHT = 390;
const QColor BUTTON_COLOR(219, 222, 229);
/// Between the robot picture and the login fields.
constexpr int ROBOT_GAP = 20;
const char *const SPLASH_FOLDER = "splash/";
}

CorvanSplashDialog::CorvanSplashDialog(OvQUserNameUserPrefs *userNamePrefs,
                                       OvQRobotServerUserPrefs *serverPrefs)
  : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint),
    myUserNamePrefs(userNamePrefs),
    myServerPrefs(serverPrefs),
    myLoginBox(nullptr),
    myQuitButton(nullptr),
    myStatusLabel(nullptr),
    myErrorHoldTimer(nullptr),
    myWidth(DIALOG_WIDTH),
    myHeight(DIALOG_HEIGHT),
    mySpacing(15),
    myBottomMargin(30),
    myLeftMargin(20),
    myRightMargin(20),
    myBackgroundColor(Qt::white),
    myLineColor(Qt::black),
    myVersionColor(Qt::gray),
    myIsVersionRectSet(false),
    myIsClosed(false),
    myIsConnectClicked(false),
    myIsCancelRequested(false)
{
  setObjectName(QStringLiteral("SplashDialog"));
  setModal(false);
  // Escape's release goes to the field with the focus, which may keep it.
  OvQKeyRepeats::watchReleases();
  setAttribute(Qt::WA_DeleteOnClose);
  myErrorHoldTimer = new QTimer(this);
  myErrorHoldTimer->setSingleShot(true);
  connect(myErrorHoldTimer, &QTimer::timeout, this, &CorvanSplashDialog::handleErrorHoldTimeout);

  // The splash colours belong to the dialog and its children only: the
  // application's palette is left as it is.
  setPalette(QPalette(BUTTON_COLOR, myBackgroundColor));
  setAutoFillBackground(true);
  resize(myWidth, myHeight);

  OvQEnv *env = OvQEnv::getIt();
  const QString iconPath = env->getIconPath();
  qDebug("CorvanSplashDialog: icon path base is %s.", qPrintable(iconPath));
  const QString folder = iconPath + QLatin1String(SPLASH_FOLDER);
  myMakerLogo = QImage(folder + QStringLiteral("kb_logo.png"));
  myAppLogo = QImage(folder + QStringLiteral("app_logo.PNG"));
  myRobotImage = QImage(folder + QStringLiteral("robot.png"));

  // Each rectangle starts as its picture's size; a missing picture leaves an
  // empty one, and the layout goes on around it.
  myMakerLogoRect = QRect(myLeftMargin, 4, myMakerLogo.width(), myMakerLogo.height());
  myHeaderRect = QRect(0, 0, myWidth, myMakerLogo.height() + static_cast<int>(mySpacing * 0.5));
  myAppLogoRect = QRect((myWidth - myAppLogo.width()) / 2, myHeaderRect.bottom() + 10,
                        myAppLogo.width(), myAppLogo.height());
  myRobotRect = QRect(myAppLogoRect.left(), myAppLogoRect.bottom() + 5, myRobotImage.width(),
                      myRobotImage.height());

  const QString version = env->getAppVersion();
  if (!version.isEmpty())
  {
    myVersionText = tr("Version %1   %2").arg(version, CorvanCopyrightNotice::text());
  }

  myLoginBox = new OvQLoginInfoBox(userNamePrefs, serverPrefs, this, "loginBox", Qt::WindowFlags(),
                                   Qt::AlignRight,
                                   OvQLoginInfoBox::ROW_USER_NAME | OvQLoginInfoBox::ROW_PASSWORD |
                                       OvQLoginInfoBox::ROW_SERVER | OvQLoginInfoBox::ROW_CONNECT,
                                   false);
  myLoginBox->adjustSize();
  connect(myLoginBox, &OvQLoginInfoBox::connectButtonClicked, this,
          &CorvanSplashDialog::handleConnectButtonClicked);

  // The robot and the login box side by side, centred under the logo. The
  // box takes all the room the picture leaves between the margins, so that
  // the servers' field shows a list of a few robots' addresses far beyond
  // its own width elsewhere; the box's width is fixed here, whatever the
  // fields hold.
  auto robotLeftFor = [this](int boxWidth) {
    return myAppLogoRect.left() + (myAppLogoRect.width() - boxWidth - myRobotRect.width() - ROBOT_GAP) / 2 - 3;
  };
  auto fitsBetweenMargins = [&](int boxWidth) {
    const int robotLeft = robotLeftFor(boxWidth);
    const int boxLeft = robotLeft + myRobotRect.width() - 1 + ROBOT_GAP;
    return robotLeft >= myLeftMargin && boxLeft + boxWidth <= myWidth - myRightMargin;
  };
  int boxWidth = myLoginBox->width();
  while (fitsBetweenMargins(boxWidth + 1))
    ++boxWidth;
  myLoginBox->setFixedWidth(boxWidth);
  myRobotRect.moveLeft(robotLeftFor(boxWidth));
  myLoginBox->move(myRobotRect.right() + ROBOT_GAP, myRobotRect.top() + 7);

  if (myLoginBox->connectButton() != nullptr)
    myLoginBox->connectButton()->setToolTip(tr("Connect to robot server.\nPress Esc to cancel."));

  myQuitButton = new OvQPushButton(tr("&Quit"), this, "quitButton");
  connect(myQuitButton, &QPushButton::clicked, this, &CorvanSplashDialog::closeSplashScreen);
  myQuitButton->adjustSize();

  myStatusLabel = new OvQLabel(this, "statusLabel");
  // A server's error text is shown as it is, never as markup.
  myStatusLabel->setTextFormat(Qt::PlainText);
  myStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  myStatusLabel->setWordWrap(true);
  myStatusLabel->setText(QStringLiteral("\n\n"));
  QFont labelFont = QApplication::font();
  // A font sized in pixels has no point size to enlarge.
  const int requestedSize = labelFont.pointSize() > 0 ? labelFont.pointSize() + 2 : -1;
  if (requestedSize > 0)
    labelFont.setPointSize(requestedSize);
  const QFontInfo labelFontInfo(labelFont);
  if (requestedSize > 0 && labelFontInfo.pointSize() != requestedSize)
  {
    qDebug("CorvanSplashDialog::ctor fontInfo: %s(%i) but requested font: %s(%i)",
           qPrintable(labelFontInfo.family()), labelFontInfo.pointSize(), qPrintable(labelFont.family()),
           requestedSize);
    labelFont = QApplication::font();
  }
  myStatusLabel->setFont(labelFont);
  myStatusLabel->setFixedWidth(myWidth - myLeftMargin - myRightMargin - 5);
  myStatusLabel->adjustSize();
  // Below the robot, or below the login box where that reaches further down,
  // so that the two never overlap.
  const int contentBottom = qMax(myRobotRect.bottom(), myLoginBox->geometry().bottom());
  myStatusLabel->move(25, contentBottom + static_cast<int>(mySpacing * 1.5) + 25);

  myQuitButton->move(myWidth - myRightMargin - myQuitButton->width(),
                     myStatusLabel->geometry().bottom() + 1 + mySpacing);
  if (myQuitButton->geometry().bottom() + myBottomMargin > myHeight)
  {
    myHeight = myQuitButton->geometry().bottom() + myBottomMargin;
    resize(myWidth, myHeight);
  }
  else
  {
    myQuitButton->move(myWidth - myRightMargin - myQuitButton->width(),
                       myHeight - myBottomMargin - myQuitButton->height());
  }

  if (myServerPrefs != nullptr && myServerPrefs->isAutoConnect() && myLoginBox->isConnectable())
    handleConnectButtonClicked();
  else
    handleStatusMessageChanged(promptText());
}

CorvanSplashDialog::~CorvanSplashDialog() = default;

QString CorvanSplashDialog::promptText()
{
  return tr("Please enter your user and robot information, and then press Connect.");
}

bool CorvanSplashDialog::isClosed() { return myIsClosed; }
bool CorvanSplashDialog::isConnectClicked() { return myIsConnectClicked; }
bool CorvanSplashDialog::isCancelRequested() { return myIsCancelRequested; }

int CorvanSplashDialog::getRobotServerCount()
{
  return myLoginBox != nullptr ? myLoginBox->getServerCount() : 0;
}

int CorvanSplashDialog::getRobotServerInfoCount()
{
  return getRobotServerCount();
}

OvQRobotServerInfo CorvanSplashDialog::getRobotServerInfo(int index)
{
  if (myLoginBox == nullptr)
    return OvQRobotServerInfo(QString(), OvQRobotServerInfo::DEFAULT_PORT, QString());
  return OvQRobotServerInfo(myLoginBox->getServerHost(index), myLoginBox->getServerPort(index),
                            QString());
}

OvQUserInfo CorvanSplashDialog::getUserInfo()
{
  if (myLoginBox == nullptr)
    return OvQUserInfo();
  return OvQUserInfo(myLoginBox->getUserName(), myLoginBox->getPassword());
}

void CorvanSplashDialog::saveLoginPrefs()
{
  if (myServerPrefs != nullptr)
  {
    // A server whose port is no TCP port is never stored: the next start
    // would offer it again.
    if (myLoginBox != nullptr && OvQRobotServerInfo::findPortOutOfRange(myLoginBox->getServerText()).isNull())
      myServerPrefs->setCurrent(myLoginBox->getServerText());
    myServerPrefs->saveState();
  }
  // Saved alike: the operator may leave from here (Quit, Escape) before any
  // window could save them on its way out.
  if (myUserNamePrefs != nullptr)
  {
    if (myLoginBox != nullptr)
      myUserNamePrefs->setCurrent(myLoginBox->getUserName());
    myUserNamePrefs->saveState();
  }
}

void CorvanSplashDialog::showText(const QString &text, bool isPaintedAtOnce)
{
  if (myStatusLabel == nullptr)
    return;
  myStatusLabel->setText(wrappableText(text, QFontMetrics(myStatusLabel->font()), myStatusLabel->width()));
  // At once: the initializer's waits process events only now and then. A
  // fleet's robots send their texts by the thousand, each of which would
  // paint the splash again; those that follow within a frame are painted
  // with the next turn (setText() asked for that). An error is rare and is
  // held from the moment it shows, so it never waits for that turn.
  if (!isPaintedAtOnce && myTextPaintClock.isValid() && myTextPaintClock.elapsed() < TEXT_REPAINT_MS)
    return;
  myStatusLabel->repaint();
  myTextPaintClock.start();
}

bool CorvanSplashDialog::isErrorHeld() const
{
  return myErrorHoldTimer != nullptr && myErrorHoldTimer->isActive();
}

void CorvanSplashDialog::endErrorHold()
{
  myErrorHoldTimer->stop();
  myHeldBackText.clear();
  myHasHeldBackText = false;
}

void CorvanSplashDialog::handleErrorHoldTimeout()
{
  if (!myHasHeldBackText)
    return;
  const QString text = myHeldBackText;
  endErrorHold();
  showText(text);
}

void CorvanSplashDialog::handleConnectButtonClicked()
{
  // A port that is no TCP port is refused before anything connects or is
  // stored; the operator corrects the field.
  const QString refused =
      myLoginBox != nullptr ? OvQRobotServerInfo::findPortOutOfRange(myLoginBox->getServerText()) : QString();
  if (!refused.isNull())
  {
    refuseServer(refused);
    return;
  }
  // The operator has moved on from the last error.
  endErrorHold();
  myIsConnectClicked = true;
  myIsCancelRequested = false;
  if (myLoginBox != nullptr)
  {
    myLoginBox->setEnabled(false);
    saveLoginPrefs();
  }
}

void CorvanSplashDialog::refuseServer(const QString &serverText)
{
  if (myIsConnectClicked)
  {
    // The saved choice to connect by itself started nothing yet: it waits
    // for the operator, with the fields open.
    myIsConnectClicked = false;
    myIsCancelRequested = false;
    if (myLoginBox != nullptr)
      myLoginBox->setEnabled(true);
  }
  // The refused text stays in the field (a server given on the command line
  // is put there) for the operator to correct, though it is never stored.
  if (myLoginBox != nullptr &&
      !OvQRobotServerInfo::parseServerList(myLoginBox->getServerText()).contains(serverText.trimmed()))
    myLoginBox->setSelectedRobotServer(serverText.trimmed());
  endErrorHold();
  handleErrorMessageChanged(OvQRobotServerInfo::portOutOfRangeMessage(serverText));
}

void CorvanSplashDialog::clear()
{
  endErrorHold();
  showText(QString());
}

void CorvanSplashDialog::handleStatusMessageChanged(const QString &text)
{
  qDebug("CorvanSplashDialog: Displaying message: \"%s\"", qPrintable(text));
  showUnlessErrorHeld(text);
}

void CorvanSplashDialog::showUnlessErrorHeld(const QString &text)
{
  // Why a robot failed stays readable: another robot's progress, which
  // comes within milliseconds, waits until it has been shown its time.
  if (isErrorHeld())
  {
    myHeldBackText = text;
    myHasHeldBackText = true;
    return;
  }
  showText(text);
}

void CorvanSplashDialog::handleErrorMessageChanged(const QString &text)
{
  qDebug("%s", qPrintable(text));
  // An empty error says nothing went wrong: it is no reason to hide one
  // that did.
  if (text.isEmpty())
  {
    showUnlessErrorHeld(text);
    return;
  }
  showText(text, true);
  myErrorHoldTimer->start(std::max(0, myErrorHoldMs));
}

void CorvanSplashDialog::closeSplashScreen()
{
  if (!myIsClosed)
  {
    // The splash's ways out leave the program as every other way does:
    // before the main window there is nothing to ask, but a quit already
    // asking is not quit over.
    if (!CorvanQuit::confirm())
      return;
    myIsClosed = true;
    saveLoginPrefs();
  }
  // The operator has left: nothing stays on screen that looks as if it
  // still answered while the robots are let go and the program ends.
  hide();
}

void CorvanSplashDialog::reset()
{
  if (myIsCancelRequested)
  {
    // The operator cancelled: the prompt is the answer to that.
    endErrorHold();
    handleStatusMessageChanged(promptText());
  }
  if (myIsConnectClicked)
    myConnectEndClock.start();
  myIsConnectClicked = false;
  myIsCancelRequested = false;
  if (myLoginBox != nullptr)
  {
    myLoginBox->clearPassword();
    myLoginBox->setEnabled(true);
    myLoginBox->setInitialFocus();
  }
}

void CorvanSplashDialog::reject()
{
  QDialog::reject();
}

void CorvanSplashDialog::closeEvent(QCloseEvent *event)
{
  closeSplashScreen();
  if (!myIsClosed)
  {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void CorvanSplashDialog::keyPressEvent(QKeyEvent *event)
{
  if (event->key() != Qt::Key_Escape)
  {
    QDialog::keyPressEvent(event);
    return;
  }
  if (myIsConnectClicked)
  {
    myIsCancelRequested = true;
    return;
  }
  // Escapes the operator pressed while connecting quit nothing, also when
  // they arrive once the prompt is back: the keyboard's repeats of an
  // Escape held down since then, and a second press of a double tap, which
  // comes before anyone could have seen the prompt.
  if (OvQKeyRepeats::isRepeatPress(event) ||
      (myConnectEndClock.isValid() && myConnectEndClock.elapsed() < ESCAPE_AFTER_CONNECT_MS))
    return;
  closeSplashScreen();
}

void CorvanSplashDialog::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  const QRect whole(0, 0, width(), height());

  painter.setPen(Qt::NoPen);
  painter.fillRect(whole, myBackgroundColor);
  if (!myMakerLogo.isNull())
    painter.drawImage(myMakerLogoRect, myMakerLogo);

  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(myLineColor, 2, Qt::SolidLine));
  painter.drawRect(whole.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(myLineColor, 1, Qt::SolidLine));
  painter.drawLine(0, myHeaderRect.height(), myWidth, myHeaderRect.height());

  if (!myAppLogo.isNull())
    painter.drawImage(myAppLogoRect, myAppLogo);
  if (!myRobotImage.isNull())
    painter.drawImage(myRobotRect, myRobotImage);

  if (!myIsVersionRectSet)
  {
    myVersionFont = QApplication::font();
    if (myVersionFont.pointSize() > 1)
      myVersionFont.setPointSize(myVersionFont.pointSize() - 1);
    const int versionHeight = 2 * QFontMetrics(myVersionFont).lineSpacing() + 3;
    const int versionWidth = myWidth - myLeftMargin - myRightMargin;
    myVersionRect = QRect(myLeftMargin, height() - 3 - versionHeight + 1, versionWidth, versionHeight);
    myIsVersionRectSet = true;
  }
  if (!myVersionText.isEmpty())
  {
    painter.setFont(myVersionFont);
    painter.setPen(myVersionColor);
    painter.drawText(myVersionRect, Qt::AlignHCenter | Qt::AlignBottom, myVersionText);
  }
}
