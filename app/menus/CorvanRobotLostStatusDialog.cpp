/*
 * Opens a dialog when the followed robot reports that it is lost, and ties its localize button to
 * the map's localize mode. setRobotId() rebuilds texts and buttons for a robot, connects to its
 * status data and replays the current state through the same handlers that serve later changes.
 * The button and the mode mirror each other: toggling the button switches the mode, and a mode
 * change from elsewhere sets the button and may open the dialog. Each way of leaving the dialog
 * turns the button off first, so the mode does not outlive it. myIsShownForLost records why the
 * dialog is open and decides whether a change of robot hides it.
 */
#include "CorvanRobotLostStatusDialog.h"

#include "CorvanMainWindow.h"
#include "CorvanMapViewModeManager.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"
#include "OvQSeparator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>

namespace
{
/// A robot id no robot has: the dialog follows none before the constructor
/// hands it its first robot.
constexpr int NO_ROBOT_YET = -1;

/// The main window when it is built; never makes one.
QWidget *mainWindowIfAny()
{
  // The result is passed on as a plain widget because the caller only tests whether it exists.
  return CorvanMainWindow::findIt();
}
} // namespace

CorvanRobotLostStatusDialog::CorvanRobotLostStatusDialog(const QString &caption, int robotId, QWidget *parent,
                                                         const char *name, bool modal, Qt::WindowFlags flags)
  : QDialog(parent, flags), myRobotId(NO_ROBOT_YET), myStatusLabel(nullptr), myLocScoreLabel(nullptr),
    myInstructionsLabel(nullptr), myIsLocalizeAvailable(false), myButtonStack(nullptr), myLocalizePage(nullptr),
    myLocalizeButton(nullptr), myDoneButton(nullptr), myOKPage(nullptr), myOKButton(nullptr), myIsFirstShow(true),
    myIsShownForLost(false), myIsSwitchingRobot(false), myLastLocScore(-1.0)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(modal);
  setWindowTitle(caption);

  // Robot names enter the state texts' markup escaped.
  myStatusLabel = new OvQLabel(this, "status");
  myStatusLabel->setTextFormat(Qt::RichText);
  myLocScoreLabel = new OvQLabel(QStringLiteral(" "), this, "locScore");
  myLocScoreLabel->setTextFormat(Qt::PlainText);
  myInstructionsLabel = new OvQLabel(this, "instructions");

  // Holds two alternative pages, one with the localize buttons and one with OK; setRobotId()
  // chooses between them for each robot.
  myButtonStack = new QStackedWidget(this);

  myLocalizePage = new OvQHBox(myButtonStack, "localizePage");
  myLocalizePage->setSpacing(10);
  myLocalizePage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
  OvQEnv *env = OvQEnv::getIt();
  myLocalizeButton = new QToolButton(myLocalizePage);
  myLocalizeButton->setCheckable(true);
  myLocalizeButton->setIcon(env->getIconSet(QStringLiteral("robot_localize_to_point.png"), QStringLiteral("robot/"),
                                            true));
  myLocalizeButton->setText(tr("Localize to Point"));
  myLocalizeButton->setToolTip(tr("Localize to Point"));
  myLocalizeButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Only a click turns the localize mode on: with the focus, a key meant
  // for another window (a held Space, Return) would.
  myLocalizeButton->setFocusPolicy(Qt::NoFocus);
  // Connected to toggled, so unchecking the button from code, as turnLocalizeOff() does, also
  // switches the mode off.
  connect(myLocalizeButton, &QToolButton::toggled, this, &CorvanRobotLostStatusDialog::handleLocalizeToggled);
  myDoneButton = new QToolButton(myLocalizePage);
  myDoneButton->setIcon(QIcon(env->getPixmap(QStringLiteral("robot_localize_done.png"), QStringLiteral("robot/"))));
  myDoneButton->setText(tr("Done"));
  myDoneButton->setToolTip(tr("Done"));
  myDoneButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  connect(myDoneButton, &QToolButton::clicked, this, &CorvanRobotLostStatusDialog::handleDone);
  myButtonStack->addWidget(myLocalizePage);

  myOKPage = new OvQHBox(myButtonStack, "okPage");
  myOKPage->setSpacing(10);
  myOKButton = new OvQPushButton(tr("OK"), myOKPage, "ok");
  connect(myOKButton, &QPushButton::clicked, this, &CorvanRobotLostStatusDialog::accept);
  myButtonStack->addWidget(myOKPage);

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  // The widgets all sit in column 0; the empty column 2 takes the extra width when the dialog is
  // made wider.
  grid->setColumnStretch(2, 3);
  grid->setRowMinimumHeight(0, 10);
  grid->addWidget(myStatusLabel, 1, 0, Qt::AlignTop | Qt::AlignHCenter);
  grid->setRowMinimumHeight(2, 10);
  grid->addWidget(myLocScoreLabel, 3, 0);
  grid->setRowMinimumHeight(4, 5);
  grid->addWidget(new OvQSeparator(this, "separator", Qt::WindowFlags(), 3), 5, 0);
  grid->setRowMinimumHeight(6, 5);
  grid->addWidget(myInstructionsLabel, 7, 0);
  grid->setRowMinimumHeight(8, 10);
  grid->addWidget(myButtonStack, 9, 0);

  // Without a mode manager nothing is connected here, and setRobotId() then treats the localize
  // mode as unsupported.
  if (CorvanMapViewModeManager *modeMgr = CorvanMapViewModeManager::getIt())
    connect(modeMgr, &CorvanMapViewModeManager::activeChanged, this,
            &CorvanRobotLostStatusDialog::handleMapViewModeActiveChanged);
  env->addRobotIdListener(this);
  // Comes last because it fills the labels and picks a button page. The starting id of -1 lets
  // even id 0 pass the equality test there.
  setRobotId(robotId);
}

CorvanRobotLostStatusDialog::~CorvanRobotLostStatusDialog() = default;

int CorvanRobotLostStatusDialog::robotId() const
{
  // The internal starting value is reported as 0, the id used for no robot.
  return myRobotId == NO_ROBOT_YET ? 0 : myRobotId;
}

QWidget *CorvanRobotLostStatusDialog::localizePage() const
{
  return myLocalizePage;
}

QWidget *CorvanRobotLostStatusDialog::okPage() const
{
  return myOKPage;
}

void CorvanRobotLostStatusDialog::setRobotId(int robotId)
{
  // Asking for the robot already followed changes nothing, so it neither hides the dialog nor
  // connects the handlers twice.
  if (robotId == myRobotId)
    return;
  if (!myRobotStatusPtr.isNull())
    disconnect(myRobotStatusPtr.data(), nullptr, this, nullptr);
  myRobotStatusPtr = nullptr;

  myRobotId = robotId;
  myIsSwitchingRobot = false;
  if (myIsShownForLost)
  {
    // A dialog opened for a lost robot has to earn its place again: the flag is cleared, and the
    // state handler sets it once more if the new robot is lost too. A dialog opened through the
    // localize mode has the flag off, so a change of robot leaves it open.
    myIsShownForLost = false;
    myIsSwitchingRobot = true;
  }

  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    OvQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
    // A missing toolkit or commander counts as not able to localize, which leads to the OK page.
    myIsLocalizeAvailable =
        commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::LOCALIZE_TO_POINT);
    CorvanMapViewModeManager *modeMgr = CorvanMapViewModeManager::getIt();
    const bool isModeSupported =
        modeMgr != nullptr && modeMgr->isSupported(CorvanMapViewModeManager::LOCALIZE_MODE);

    QString robotName;
    bool isCentralServer = false;
    if (toolkit != nullptr)
    {
      myRobotStatusPtr = toolkit->getRobotStatusData();
      robotName = toolkit->robotName();
      // Having data on sub-robots is what marks a central server here. It gets no instructions and
      // a status text of its own.
      isCentralServer = toolkit->getSubRobotListData() != nullptr;
    }
    // The name goes into rich text, so characters such as < must not be read as markup.
    const QString escapedName = robotName.toHtmlEscaped();

    if (myIsLocalizeAvailable)
    {
      if (isModeSupported)
        myInstructions = tr("Turn on the \"Localize to Point\" button to mark\nthe robot's location on the map.\n\n"
                            "Click the \"Done\" button when finished.");
      else
        myInstructions =
            tr("Please restart %1 to use the\n\"Localize to Point\" button.\n").arg(OvQEnv::getIt()->getAppName());
      // The page with the localize buttons can appear without a supported mode; the button is then
      // greyed out and the text asks for a restart.
      myLocalizeButton->setEnabled(isModeSupported);
    }
    else if (isCentralServer)
    {
      myInstructions = QString();
    }
    else
    {
      myInstructions = tr("<p>Please see your robot administrator for\nassistance.</p>");
    }
    myInstructionsLabel->setText(myInstructions);

    myLostText = tr("<nobr><b>Robot %1 is lost.</b></nobr><br>").arg(escapedName);
    myLocalizedText = tr("<nobr>Robot %1 is localized.</nobr><br>").arg(escapedName);

    myButtonStack->setCurrentWidget(myIsLocalizeAvailable ? static_cast<QWidget *>(myLocalizePage)
                                                          : static_cast<QWidget *>(myOKPage));

    if (!myRobotStatusPtr.isNull() && myRobotStatusPtr->isStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION))
    {
      // Both signals are connected before the current values are replayed below. The replay is
      // needed because a robot that is already lost may send no further state change.
      connect(myRobotStatusPtr.data(), &OvQRobotStatusData::localizationStateChanged, this,
              &CorvanRobotLostStatusDialog::handleLocalizationStateChanged);
      connect(myRobotStatusPtr.data(), &OvQRobotStatusData::dataChanged, this,
              &CorvanRobotLostStatusDialog::handleRobotStatusDataChanged);
      handleLocalizationStateChanged(myRobotStatusPtr->getLocalizationState());
      handleRobotStatusDataChanged();
    }
    else if (isCentralServer)
    {
      myStatusLabel->setText(tr("%1 is a central server.  It does not have localization data.").arg(escapedName));
    }
    else
    {
      myStatusLabel->setText(tr("Localization data for robot %1 is not available.").arg(escapedName));
    }
  }

  // Reached with the switching flag still on only when the dialog was up for the old robot. If the
  // replay above did not find the new robot lost, there is no reason left to show it.
  if (!myIsShownForLost && myIsSwitchingRobot)
    hide();
  myIsSwitchingRobot = false;
}

void CorvanRobotLostStatusDialog::show()
{
  // Read before showing, because the shown dialog may itself become the active window and hide the
  // fact that the operator was in another program.
  const bool isRaiseNeeded = QApplication::activeWindow() == nullptr;
  QDialog::show();
  if (isRaiseNeeded)
  {
    raise();
    activateWindow();
  }
}

// Unchecking the button emits toggled, which ends the localize mode through
// handleLocalizeToggled(). When the button is already off this does nothing, so the closing paths
// can each call it even where one leads to another.
void CorvanRobotLostStatusDialog::turnLocalizeOff()
{
  if (myLocalizeButton != nullptr && myLocalizeButton->isChecked())
    myLocalizeButton->setChecked(false);
}

void CorvanRobotLostStatusDialog::accept()
{
  turnLocalizeOff();
  QDialog::accept();
}

void CorvanRobotLostStatusDialog::reject()
{
  // Escape arrives here in a QDialog, so cancelling by key ends the localize mode as well.
  turnLocalizeOff();
  QDialog::reject();
}

void CorvanRobotLostStatusDialog::closeEvent(QCloseEvent *event)
{
  turnLocalizeOff();
  QDialog::closeEvent(event);
}

void CorvanRobotLostStatusDialog::hideEvent(QHideEvent *event)
{
  // Covers a plain hide(), such as the one in setRobotId(), which passes through neither accept()
  // nor reject().
  turnLocalizeOff();
  QDialog::hideEvent(event);
}

void CorvanRobotLostStatusDialog::showEvent(QShowEvent *event)
{
  if (myIsFirstShow)
  {
    // Cleared on the first show, so the dialog is placed once and later keeps the position the
    // operator gave it.
    myIsFirstShow = false;
    CorvanMainWindow::placeDialog(this);
  }
  QDialog::showEvent(event);
}

void CorvanRobotLostStatusDialog::handleLocalizeToggled(bool isOn)
{
  CorvanMapViewModeManager *modeMgr = CorvanMapViewModeManager::getIt();
  // With no manager there is no mode to switch, so the button's change has no further effect.
  if (!OVQ_ASSERT(modeMgr != NULL))
    return;
  if (isOn)
    modeMgr->activate(CorvanMapViewModeManager::LOCALIZE_MODE);
  else
    modeMgr->deactivate(CorvanMapViewModeManager::LOCALIZE_MODE);
}

void CorvanRobotLostStatusDialog::handleDone()
{
  accept();
}

void CorvanRobotLostStatusDialog::handleLocalizationStateChanged(int state)
{
  QWidget *mainWindow = mainWindowIfAny();
  // Without a main window the state is dropped before any text is set or the dialog opened.
  if (!OVQ_ASSERT(mainWindow != NULL))
    return;
  // State 0 is localized, 1 inactive, 2 lost and 3 still trying. Only 2 goes on to open the
  // dialog; the others just update the text.
  switch (state)
  {
  case 0:
    myStatusLabel->setText(myLocalizedText);
    break;
  case 1:
    myStatusLabel->setText(tr("<nobr>The localization process is inactive.</nobr>"));
    break;
  case 2:
    myStatusLabel->setText(myLostText);
    break;
  case 3:
    // The name is looked up on each change, unlike the lost and localized texts, which were
    // prepared in setRobotId().
    myStatusLabel->setText(tr("<nobr>Robot %1 is trying to localize...</nobr>  Please wait a few moments...")
                               .arg(OvQEnv::getIt()->getRobotName(myRobotId).toHtmlEscaped()));
    break;
  default:
    // An unknown state keeps the text that is already shown.
    return;
  }
  if (state == 2)
  {
    // Brings the score up to date first, so the dialog does not open with an old number.
    handleRobotStatusDataChanged();
    // While robots are being switched the dialog is still visible from the old one, so visibility
    // alone would skip this step, and the end of setRobotId() would then hide the dialog from a
    // robot that is lost. If it is already open for another reason, the flag stays as it is.
    if (!isVisible() || myIsSwitchingRobot)
    {
      myIsShownForLost = true;
      show();
    }
  }
}

void CorvanRobotLostStatusDialog::handleRobotStatusDataChanged()
{
  if (!OVQ_ASSERT((myRobotStatusPtr) && (myLocScoreLabel != NULL)))
    return;
  const double score = myRobotStatusPtr->getLocalizationScore();
  // A NaN never equals anything, so it always counts as a change.
  if (score == myLastLocScore)
    return;
  // Not reset on a change of robot: the label text depends on the score alone, so an equal score
  // from another robot already reads correctly.
  myLastLocScore = score;
  // Turns a fraction into a percentage with two decimals, padded to five characters: 0.8765 reads
  // 87.65% and 0.05 reads 5.00% with a blank in front.
  myLocScoreLabel->setText(tr("Localization score:  %1%").arg(score * 100.0, 5, 'f', 2));
}

void CorvanRobotLostStatusDialog::handleConnectionChanged(int robotId, bool isConnected)
{
  // Only a lost connection closes the dialog, and nothing is done while the application itself is
  // shutting down.
  if (isConnected || OvQEnv::getIt()->isShuttingDown())
    return;
  qDebug("CorvanRobotLostStatusDialog::handleConnectionChanged(%i)", robotId);
  close();
}

void CorvanRobotLostStatusDialog::handleMapViewModeActiveChanged(int mode, bool isActive)
{
  if (mode != CorvanMapViewModeManager::LOCALIZE_MODE)
    return;
  // The mode held on by modifier keys opens nothing: the dialog would take
  // the focus from where the operator works, the keys still held would act
  // in it, and it would stay over the window once they are let go.
  auto *modeMgr = qobject_cast<CorvanMapViewModeManager *>(sender());
  // The manager is taken from the signal's sender, so in a direct call of this method it is null
  // and the mode counts as not held by keys.
  const bool isHeldByKeys = modeMgr != nullptr && modeMgr->isHeldByKeys(CorvanMapViewModeManager::LOCALIZE_MODE);
  if (isActive && !isVisible() && !isHeldByKeys)
  {
    // The operator asked for this dialog, so it is marked as not opened for a lost robot and a
    // later change of robot does not hide it.
    myIsShownForLost = false;
    show();
  }
  // Brings the button in line with the mode. The comparison ends the round trip when the change
  // began at the button, which then already has the right state. A mode that ends unchecks the
  // button but leaves the dialog open.
  if (myLocalizeButton->isChecked() != isActive)
    myLocalizeButton->setChecked(isActive);
}
