/*
 * Ties a dialog's visibility to the map view's locations mode. The mode manager's activeChanged
 * signal opens the dialog, and hideEvent() switches the mode off again, so Done, Escape and a lost
 * connection need only hide the dialog. The mode manager is looked up anew at each use and may be
 * null.
 */
#include "CorvanMapLocationsDialog.h"

#include "CorvanMainWindow.h"
#include "CorvanMapViewModeManager.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QToolButton>

CorvanMapLocationsDialog::CorvanMapLocationsDialog(const QString &caption, int robotId, QWidget *parent,
                                                   const char *name, bool modal, Qt::WindowFlags flags)
  : QDialog(parent, flags), myRobotId(robotId), myInstructionsLabel(nullptr), myDoneButton(nullptr),
    myIsFirstShow(true)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(modal);
  setWindowTitle(caption);

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setColumnStretch(2, 3);
  grid->setRowMinimumHeight(0, 10);
  myInstructionsLabel = new OvQLabel(tr("Right-click on a goal in the map to\ndisplay a popup menu of choices.\n\n"
                                        "Click the \"Done\" button when finished."),
                                     this, "instructions");
  myInstructionsLabel->setTextFormat(Qt::PlainText);
  grid->addWidget(myInstructionsLabel, 1, 0);
  grid->setRowMinimumHeight(2, 10);

  auto *buttonRow = new OvQHBox(this, "buttons");
  buttonRow->setSpacing(10);
  myDoneButton = new QToolButton(buttonRow);
  myDoneButton->setIcon(
      QIcon(OvQEnv::getIt()->getPixmap(QStringLiteral("robot_localize_done.png"), QStringLiteral("robot/"))));
  myDoneButton->setText(tr("    Done    "));
  myDoneButton->setToolTip(tr("    Done    "));
  myDoneButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  myDoneButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(myDoneButton, &QToolButton::clicked, this, &CorvanMapLocationsDialog::handleDone);
  grid->addWidget(buttonRow, 3, 0);

  // The connection is made only if the mode manager exists by now; otherwise switching the mode on
  // does not open this dialog.
  if (CorvanMapViewModeManager *modeMgr = CorvanMapViewModeManager::getIt())
    connect(modeMgr, &CorvanMapViewModeManager::activeChanged, this,
            &CorvanMapLocationsDialog::handleMapViewModeActiveChanged);
}

CorvanMapLocationsDialog::~CorvanMapLocationsDialog() = default;

void CorvanMapLocationsDialog::show()
{
  // This has to be read before showing, because showing can itself make the dialog the active
  // window and hide the fact that none was active.
  const bool isRaiseNeeded = QApplication::activeWindow() == nullptr;
  QDialog::show();
  if (isRaiseNeeded)
  {
    raise();
    activateWindow();
  }
}

void CorvanMapLocationsDialog::accept()
{
  QDialog::accept();
}

void CorvanMapLocationsDialog::reject()
{
  QDialog::reject();
}

void CorvanMapLocationsDialog::handleSetLocationsToggled(bool isOn)
{
  // Only the mode is changed here. On activation the dialog opens through
  // handleMapViewModeActiveChanged(), the same route as when something else switches the mode on.
  CorvanMapViewModeManager *modeMgr = CorvanMapViewModeManager::getIt();
  if (!OVQ_ASSERT(modeMgr != NULL))
    return;
  if (isOn)
    modeMgr->activate(CorvanMapViewModeManager::MAP_LOCATIONS_MODE);
  else
    modeMgr->deactivate(CorvanMapViewModeManager::MAP_LOCATIONS_MODE);
}

void CorvanMapLocationsDialog::handleDone()
{
  accept();
}

void CorvanMapLocationsDialog::handleConnectionChanged(int robotId, bool isConnected)
{
  // The id serves only the log line and is not compared with myRobotId. During shutdown the dialog
  // is left as it is.
  if (isConnected || OvQEnv::getIt()->isShuttingDown())
    return;
  qDebug("CorvanMapLocationsDialog::handleConnectionChanged(%i)", robotId);
  close();
}

void CorvanMapLocationsDialog::handleMapViewModeActiveChanged(int mode, bool isActive)
{
  // Other modes and deactivations are ignored, and a dialog already on screen is not shown again.
  if (mode == CorvanMapViewModeManager::MAP_LOCATIONS_MODE && isActive && !isVisible())
    show();
}

void CorvanMapLocationsDialog::closeEvent(QCloseEvent *event)
{
  QDialog::closeEvent(event);
}

void CorvanMapLocationsDialog::showEvent(QShowEvent *event)
{
  // Placement happens on the first show only, so later shows do not move a dialog the operator has
  // dragged elsewhere.
  if (myIsFirstShow)
  {
    myIsFirstShow = false;
    CorvanMainWindow::placeDialog(this);
  }
  QDialog::showEvent(event);
}

void CorvanMapLocationsDialog::hideEvent(QHideEvent *event)
{
  // accept(), reject() and close() all end in hiding the dialog, so this one place ends the mode
  // for each of them.
  if (CorvanMapViewModeManager *modeMgr = CorvanMapViewModeManager::getIt())
    modeMgr->deactivate(CorvanMapViewModeManager::MAP_LOCATIONS_MODE);
  QDialog::hideEvent(event);
}
