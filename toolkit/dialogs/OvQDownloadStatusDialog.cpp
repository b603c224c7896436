/*
 * Tells the user that a robot's configuration has changed and follows the download of the new
 * data. setRobotId() binds the dialog to one robot's download data, replays its messages and
 * decides whether to show the window; from then on the data's signals drive the status text, the
 * details and the main window's status bar. The application's wait cursor is held while a download
 * runs and given back when it ends, when the robot changes or when the dialog is destroyed.
 * Pressing OK marks the data as acknowledged.
 */
#include "OvQDownloadStatusDialog.h"

#include "OvQApplication.h"
#include "OvQAssert.h"
#include "OvQDownloadStatusData.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQRobotToolkit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
constexpr int MIN_DIALOG_WIDTH = 300;
constexpr int MAX_DETAIL_LINES = 100;
/// The layout item of the stretch below the status text.
constexpr int STATUS_STRETCH_INDEX = 2;
}

OvQDownloadStatusDialog::OvQDownloadStatusDialog(int robotId, const QString &caption, QMainWindow *mainWindow,
                                                 const char *name, bool isModal, Qt::WindowFlags flags)
  : QDialog(mainWindow, flags),
    myRobotId(0),
    myMainWindow(mainWindow),
    myStatusLabel(nullptr),
    myDetailsView(nullptr),
    myExtension(nullptr),
    myDetailsButton(nullptr),
    myOkButton(nullptr),
    myWasDownloading(false),
    myIsWaitCursorSet(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  setWindowTitle(caption);
  // Must come before setRobotId(), which writes to the status label and the details view.
  createWidgets();
  // Sets the status text when the robot has download data; the main window
  // is made also while no robot is current.
  setRobotId(robotId);
  adjustSize();
  if (width() < MIN_DIALOG_WIDTH)
    resize(MIN_DIALOG_WIDTH, height());
}

OvQDownloadStatusDialog::~OvQDownloadStatusDialog()
{
  if (!myDownloadDataPtr.isNull())
    disconnect(myDownloadDataPtr, nullptr, this, nullptr);
  // The override cursor belongs to the whole application, so it would outlast the dialog if a
  // download were still running.
  restoreWaitCursor();
}

void OvQDownloadStatusDialog::createWidgets()
{
  setSizeGripEnabled(true);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(0);

  // The text names the robot as its server does: plain text.
  myStatusLabel = new OvQLabel(this, "statusLabel");
  myStatusLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(myStatusLabel);
  layout->addSpacing(15);
  // The label is layout item 0 and the spacing item 1, which makes this stretch item 2, the index
  // showExtension() uses. Inserting an item above it means changing that constant.
  layout->addStretch(3);

  QHBoxLayout *buttonRow = new QHBoxLayout();
  buttonRow->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttonRow);
  myOkButton = new OvQPushButton(tr("&OK"), this, "okButton");
  myOkButton->setAutoDefault(true);
  myOkButton->setDefault(true);
  myOkButton->setFocus();
  connect(myOkButton, &QPushButton::clicked, this, &OvQDownloadStatusDialog::accept);
  buttonRow->addWidget(myOkButton);
  myDetailsButton = new OvQPushButton(tr("&Details"), this, "detailsButton");
  myDetailsButton->setCheckable(true);
  connect(myDetailsButton, &QPushButton::toggled, this, &OvQDownloadStatusDialog::showExtension);
  buttonRow->addWidget(myDetailsButton);
  buttonRow->addStretch(1);

  // The details unfold below the buttons; the messages come from the
  // server and are kept as plain text.
  myExtension = new QWidget(this);
  QVBoxLayout *extensionLayout = new QVBoxLayout(myExtension);
  extensionLayout->setContentsMargins(0, 10, 0, 0);
  myDetailsView = new QPlainTextEdit(myExtension);
  myDetailsView->setObjectName(QStringLiteral("detailsView"));
  myDetailsView->setReadOnly(true);
  // Beyond this count the view drops its oldest lines, so a long download does not grow the text
  // without limit.
  myDetailsView->setMaximumBlockCount(MAX_DETAIL_LINES);
  myDetailsView->setTabChangesFocus(true);
  extensionLayout->addWidget(myDetailsView);
  layout->addWidget(myExtension, 10);

  // Called last because it needs the button, the extension and the layout; it also sets the
  // button's text for the folded state.
  showExtension(false);
}

int OvQDownloadStatusDialog::robotId() const
{
  return myRobotId;
}

void OvQDownloadStatusDialog::setRobotId(int robotId)
{
  // Done while the pointer still refers to the former robot's data; otherwise its signals would go
  // on changing a dialog that now shows another robot.
  if (!myDownloadDataPtr.isNull())
    disconnect(myDownloadDataPtr, nullptr, this, nullptr);
  restoreWaitCursor();

  myRobotId = robotId;
  myRobotName = QString();
  myDownloadDataPtr = nullptr;
  myWasDownloading = false;
  // The empty text matters: updateStatus() returns early when the state is unchanged and a text is
  // present, so a robot that is not downloading would otherwise get no text.
  myStatusLabel->setText(QString(""));
  myDetailsView->clear();

  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr)
    {
      myDownloadDataPtr = toolkit->getDownloadStatusData();
      myRobotName = toolkit->robotName();
    }
  }

  OvQDownloadStatusData *data = myDownloadDataPtr;
  // Reached with null for id 0, for a robot without a toolkit and for one without download data;
  // the dialog then stays hidden and unconnected.
  if (data == nullptr)
  {
    hide();
    return;
  }
  connect(data, &OvQDataSubject::dataChanged, this, &OvQDownloadStatusDialog::handleDataChanged);
  connect(data, &OvQDownloadStatusData::downloadInfoAdded, this,
          &OvQDownloadStatusDialog::handleDownloadInfoAdded);
  // The signal reports only messages added from now on, so those already collected are copied
  // here.
  for (const QString &line : data->getDownloadInfoList())
    myDetailsView->appendPlainText(line);
  updateStatus();
  // An acknowledged state keeps the dialog hidden even during a download. Otherwise a running
  // download or an earlier message is enough to show it.
  if (!data->isAcked() && (data->isDownloading() || !data->isHistoryEmpty()))
    show();
  else
    hide();
}

void OvQDownloadStatusDialog::handleDataChanged()
{
  if (!OVQ_ASSERT(myDownloadDataPtr))
    return;
  // An emptied history clears the details but leaves the status text as it is.
  if (myDownloadDataPtr->isHistoryEmpty())
    myDetailsView->clear();
  else
    updateStatus();
}

void OvQDownloadStatusDialog::handleDownloadInfoAdded(const QString &text, int addType)
{
  myDetailsView->appendPlainText(text);
  myOkButton->setFocus();
  // These two kinds open the dialog; a message of another kind is only added to the details, and
  // raises the window if it is already open.
  if (addType == OvQDownloadStatusData::UPDATE_NEEDS_ACK || addType == OvQDownloadStatusData::UPDATE)
    show();
  if (isVisible())
    raise();
}

void OvQDownloadStatusDialog::showExtension(bool isShown)
{
  myDetailsButton->setText(isShown ? tr("Details <<<") : tr("Details >>>"));
  myExtension->setVisible(isShown);
  // The room below the status text goes to the details while they show.
  if (QVBoxLayout *box = qobject_cast<QVBoxLayout *>(layout()))
    box->setStretch(STATUS_STRETCH_INDEX, isShown ? 0 : 3);
  // Makes the layout take in the changed visibility and stretch at once, so that the size hint
  // read next is the new one.
  layout()->activate();
  resize(width(), sizeHint().height());
}

void OvQDownloadStatusDialog::accept()
{
  // Recorded in the robot's data rather than in the dialog, so setRobotId() finds it when this
  // robot is chosen again.
  if (!myDownloadDataPtr.isNull())
    myDownloadDataPtr->setAcked(true);
  if (!myMainWindow.isNull())
    myMainWindow->statusBar()->clearMessage();
  QDialog::accept();
}

void OvQDownloadStatusDialog::setVisible(bool isVisible)
{
  // The window type is settled only on the way from hidden to shown, because setWindowFlags()
  // hides a window that is visible.
  if (isVisible && !this->isVisible())
  {
    OvQApplication *app = OvQApplication::getApp();
    const Qt::WindowType type = (app == nullptr || app->mainWidget() == nullptr) ? Qt::Tool : Qt::Dialog;
    // Only the type bits are exchanged and the other window flags survive; an unchanged type skips
    // the call.
    if (windowType() != type)
      setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | type);
  }
  QDialog::setVisible(isVisible);
}

void OvQDownloadStatusDialog::updateStatus()
{
  if (!OVQ_ASSERT((myDownloadDataPtr) && (myStatusLabel != NULL)))
    return;
  const QString robotLine = tr("Robot %1's configuration has been modified.\n").arg(myRobotName);
  const bool isDownloading = myDownloadDataPtr->isDownloading();
  // The data signals more often than the state changes; repeated signals end here, so the text and
  // the cursor are not set again.
  if (isDownloading == myWasDownloading && !myStatusLabel->text().isEmpty())
    return;
  // The old state is saved before it is overwritten, since the status bar test at the end compares
  // the two.
  const bool wasDownloading = myWasDownloading;
  myWasDownloading = isDownloading;

  QString message;
  if (isDownloading)
  {
    myStatusLabel->setText(tr("%1\nPlease wait while the new data is downloaded.\n").arg(robotLine));
    message = tr("Downloading configuration data...");
    // Override cursors form a stack, so one push must be matched by exactly one restore; the flag
    // keeps that count.
    if (!myIsWaitCursorSet)
    {
      QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
      myIsWaitCursorSet = true;
    }
  }
  else
  {
    myStatusLabel->setText(tr("%1\nThe new data has been downloaded.\n").arg(robotLine));
    message = tr("Configuration download complete");
    restoreWaitCursor();
  }
  // For a robot that is idle when chosen, both states are false: the label gets its text but the
  // status bar announces no completed download.
  if (isDownloading != wasDownloading && !myMainWindow.isNull())
    myMainWindow->statusBar()->showMessage(message);
}

void OvQDownloadStatusDialog::restoreWaitCursor()
{
  // Without a cursor of its own to give back, a restore would remove one set elsewhere in the
  // application.
  if (!myIsWaitCursorSet)
    return;
  QApplication::restoreOverrideCursor();
  myIsWaitCursorSet = false;
}
