/*
 * Fills a grid of read-only fields with a robot's live values. The constructor builds the rows the
 * mask asks for and ends in setRobotData, which ties the box to one data subject;
 * handleInitialized and handleDataChanged then pull the values from it. With the wait option a
 * second subject, the robot's status data, supplies the seconds kept in myWaitRemaining, and both
 * sources meet in updateStatusText. A field pointer stays null when its row is absent, so code
 * that writes to a field tests it first. Guarded pointers and the destroyed handlers let either
 * subject go before the box does.
 */
#include "OvQRobotBox.h"

#include "OvQAssert.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQPopupMenu.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>

namespace {
/// Degrees to radians with pi taken as 3.1415926535.
constexpr double RADIANS_PER_DEGREE = 0.017453292519444445;
constexpr int SPACER_ROW_HEIGHT = 8;

/// A text of the server through the box's translation (shown as it is when
/// there is none).
QString translated(const QString &text)
{
  // An empty text is not a key to look up; it goes back unchanged.
  if (text.isEmpty())
    return text;
  return QCoreApplication::translate("OvQRobotBox", text.toUtf8().constData());
}
}

OvQRobotBox::OvQRobotBox(OvQRobotData *robotData, QWidget *parent, const char *name, Qt::WindowFlags flags,
                         int rowMask, int options, const QString &statusLabelText, int margin)
  : QWidget(parent, flags),
    myHasRobotData(false),
    myWaitRemaining(0),
    myRowMask(rowMask),
    myOptions(options),
    myStatusLabelText(statusLabelText.isNull() ? tr("Status:") : statusLabelText),
    myStatusEdit(nullptr),
    myModeEdit(nullptr),
    myXEdit(nullptr),
    myYEdit(nullptr),
    myHeadingEdit(nullptr),
    myVelocityEdit(nullptr),
    myVoltageEdit(nullptr),
    myPopupMenu(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setEnabled(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  myPopupMenu = new OvQPopupMenu(this, "robotBoxMenu");

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(margin, margin, margin, margin);

  auto addLabel = [this, grid](const QString &text, int row, int column) {
    OvQLabel *label = new OvQLabel(text, this);
    label->resize(label->sizeHint());
    grid->addWidget(label, row, column);
  };
  // All fields share one menu, so handleCopyCurrent has to ask the menu which field it was opened
  // on.
  auto makeEdit = [this](const char *editName) {
    OvQLineEdit *edit = new OvQLineEdit(this, editName);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setPopupMenu(myPopupMenu);
    return edit;
  };

  int row = 0;
  if ((myRowMask & ROW_STATUS) != 0)
  {
    addLabel(myStatusLabelText, row, 0);
    myStatusEdit = makeEdit("statusEdit");
    grid->addWidget(myStatusEdit, row, 1, 1, 5);
    grid->setColumnStretch(5, 10);
    ++row;
  }
  if ((myRowMask & ROW_MODE) != 0)
  {
    addLabel(tr("Mode:"), row, 0);
    myModeEdit = makeEdit("modeEdit");
    grid->addWidget(myModeEdit, row, 1, 1, 5);
    grid->setColumnStretch(5, 10);
    ++row;
  }
  if ((myRowMask & ROW_POSITION) != 0)
  {
    if (row > 0)
      grid->setRowMinimumHeight(row++, SPACER_ROW_HEIGHT);
    addLabel(tr("Position:"), row, 0);
    addLabel(tr("X:"), row, 1);
    myXEdit = makeEdit("xEdit");
    grid->addWidget(myXEdit, row, 2);
    addLabel(tr("Y:"), row + 1, 1);
    myYEdit = makeEdit("yEdit");
    grid->addWidget(myYEdit, row + 1, 2);
    grid->setColumnStretch(2, 10);
    grid->setColumnMinimumWidth(3, 10);
    addLabel(tr("Heading:"), row, 4);
    myHeadingEdit = makeEdit("headingEdit");
    grid->addWidget(myHeadingEdit, row, 5);
    addLabel(tr("Velocity:"), row + 1, 4);
    myVelocityEdit = makeEdit("velocityEdit");
    grid->addWidget(myVelocityEdit, row + 1, 5);
    grid->setColumnStretch(5, 10);
    row += 2;
  }
  if ((myRowMask & ROW_VOLTAGE) != 0)
  {
    if (row > 0)
      grid->setRowMinimumHeight(row++, SPACER_ROW_HEIGHT);
    addLabel(tr("Voltage:"), row, 0);
    myVoltageEdit = makeEdit("voltageEdit");
    grid->addWidget(myVoltageEdit, row, 1, 1, 2);
    grid->setColumnStretch(2, 10);
    ++row;
  }

  QAction *copy = myPopupMenu->addAction(tr("Copy"));
  connect(copy, &QAction::triggered, this, &OvQRobotBox::handleCopyCurrent);
  // Copy All is offered once more than one grid line is used. A status row alone leaves row at 1
  // and gets only Copy, while the position block alone makes it 2 and gets both.
  if (row > 1)
  {
    QAction *copyAll = myPopupMenu->addAction(tr("Copy All"));
    connect(copyAll, &QAction::triggered, this, &OvQRobotBox::handleCopyAll);
  }

  // This comes last because data that is already initialized fills the fields at once, so they
  // must exist by now. Called from the constructor, it runs this class's version even when a
  // subclass overrides it.
  setRobotData(robotData);
}

OvQRobotBox::~OvQRobotBox() = default;

OvQRobotData *OvQRobotBox::getRobotData()
{
  return myRobotData;
}

void OvQRobotBox::setRobotData(OvQRobotData *robotData)
{
  // The flag is tested along with the pointer because a null guarded pointer can mean either that
  // no data was set or that the data has been deleted.
  if (myHasRobotData && robotData == myRobotData.data())
    return;
  if (!myHasRobotData && robotData == nullptr && myRobotData.isNull())
  {
    // Nothing was followed and nothing is to be: only the empty state.
    clear();
    setEnabled(false);
    return;
  }
  // Painting is held back until the end, so the steps of the switch do not show one by one.
  setUpdatesEnabled(false);
  if (!myRobotData.isNull())
    disconnect(myRobotData, nullptr, this, nullptr);
  dropStatusData();
  // The pointer and the flag are set before connecting, because handleInitialized may be called
  // directly below and returns at once while myRobotData is null.
  myRobotData = robotData;
  myHasRobotData = robotData != nullptr;
  // No wait is known yet; updateStatusText treats -1 like 0 and shows the status alone.
  myWaitRemaining = -1;

  if (robotData != nullptr)
  {
    if (robotData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
      handleInitialized();
    if ((myOptions & OPTION_WAIT_STATUS) != 0 && myStatusEdit != nullptr)
      followStatusData();
  }
  else
  {
    clear();
    setEnabled(false);
  }
  setUpdatesEnabled(true);
}

void OvQRobotBox::followStatusData()
{
  if (myRobotData.isNull())
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotData->robotId());
  OvQRobotStatusData *statusData = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (statusData == nullptr)
    return;
  if (!statusData->isStatusAvailable(OvQRobotStatusData::STATUS_WAIT) &&
      !statusData->isStatusAvailable(OvQRobotStatusData::STATUS_PAUSE))
    return;
  // Stored before connecting, for handleStatusInitialized may run straight away and does nothing
  // without it.
  myRobotStatusData = statusData;
  if (statusData->connectInitialized(this, SLOT(handleStatusInitialized()), SLOT(handleStatusDataDestroyed())))
    handleStatusInitialized();
}

void OvQRobotBox::dropStatusData()
{
  if (!myRobotStatusData.isNull())
    disconnect(myRobotStatusData, nullptr, this, nullptr);
  myRobotStatusData = nullptr;
}

void OvQRobotBox::handleInitialized()
{
  if (myRobotData.isNull())
    return;
  // The fields are filled before the box is enabled. The unique connection keeps a repeated
  // initialization from running handleDataChanged twice for each change.
  handleDataChanged();
  connect(myRobotData, &OvQDataSubject::dataChanged, this, &OvQRobotBox::handleDataChanged,
          Qt::UniqueConnection);
  setEnabled(true);
}

void OvQRobotBox::handleDataChanged()
{
  if (myRobotData.isNull())
    return;
  updateStatusText();
  if (myModeEdit != nullptr)
  {
    const QString mode = myRobotData->getMode();
    // The comparison uses the server's own text, not its translation. Skipping an unchanged mode
    // also keeps the user's selection in the field, which setText would drop.
    if (mode != myLastMode)
    {
      myLastMode = mode;
      myModeEdit->setText(translated(mode));
    }
  }
  int x = 0;
  int y = 0;
  double heading = 0.0;
  myRobotData->getPose(&x, &y, &heading);
  if (myXEdit != nullptr)
    myXEdit->setText(QString("%1").arg(x));
  if (myYEdit != nullptr)
    myYEdit->setText(QString("%1").arg(y));
  if (myHeadingEdit != nullptr)
  {
    // The pose gives the heading in degrees, so only the radian form is converted: 90 becomes
    // "1.5708 rad" with six significant digits.
    if ((myOptions & OPTION_DEGREES) != 0)
      myHeadingEdit->setText(QString("%1 deg").arg(heading, 0, 'g', 6));
    else
      myHeadingEdit->setText(QString("%1 rad").arg(heading * RADIANS_PER_DEGREE, 0, 'g', 6));
  }
  if (myVelocityEdit != nullptr)
    myVelocityEdit->setText(tr("%1 mm/sec").arg(myRobotData->getVel()));
  if (myVoltageEdit != nullptr)
  {
    // The battery as the robot reports it: a voltage or a state of charge.
    const double battery = myRobotData->getVoltageType() == OvQRobotData::STATE_OF_CHARGE
                               ? myRobotData->getStateOfCharge()
                               : myRobotData->getVoltage();
    myVoltageEdit->setText(QString("%1").arg(battery, 0, 'g', 6));
  }
  update();
}

void OvQRobotBox::handleDataDestroyed()
{
  if (myHasRobotData)
  {
    qDebug("OvQRobotBox::handleDataDestroyed() about to clear box");
    // Pointer and flag are reset together, so a later setRobotData is taken as a new start even if
    // the new data has the same address.
    myRobotData = nullptr;
    myHasRobotData = false;
    clear();
    setEnabled(false);
  }
  dropStatusData();
}

void OvQRobotBox::clear()
{
  for (OvQLineEdit *edit :
       {myStatusEdit, myModeEdit, myXEdit, myYEdit, myHeadingEdit, myVelocityEdit, myVoltageEdit})
  {
    if (edit != nullptr)
      edit->setText(QString(""));
  }
  // The remembered texts must go with the fields. Otherwise a robot that reports the same mode
  // again after a clear would compare as unchanged and its field would stay empty.
  myLastStatus = QString();
  myLastMode = QString();
  update();
}

void OvQRobotBox::handleStatusInitialized()
{
  if (myRobotStatusData.isNull())
    return;
  connect(myRobotStatusData, &OvQRobotStatusData::waitStarted, this, &OvQRobotBox::handleWaitStarted,
          Qt::UniqueConnection);
  connect(myRobotStatusData, &OvQRobotStatusData::waitComplete, this, &OvQRobotBox::handleWaitComplete,
          Qt::UniqueConnection);
  connect(myRobotStatusData, &OvQRobotStatusData::waitRemainingChanged, this,
          &OvQRobotBox::handleWaitRemainingChanged, Qt::UniqueConnection);
  // The box may join in the middle of a wait whose waitStarted signal has already passed, so the
  // time left is read here once.
  myWaitRemaining = myRobotStatusData->isWaiting() ? myRobotStatusData->getWaitRemaining() : 0;
  updateStatusText();
}

void OvQRobotBox::handleStatusDataDestroyed()
{
  myRobotStatusData = nullptr;
  myWaitRemaining = 0;
}

void OvQRobotBox::handleWaitStarted(int statusType, int seconds)
{
  // Only a wait counts down; a pause shows the status without a time, and other types leave the
  // number as it is.
  if (statusType == OvQRobotStatusData::STATUS_WAIT)
    myWaitRemaining = seconds;
  else if (statusType == OvQRobotStatusData::STATUS_PAUSE)
    myWaitRemaining = 0;
  updateStatusText();
}

void OvQRobotBox::handleWaitComplete(int, int)
{
  // Either kind of wait ends the countdown, so the arguments are not needed.
  myWaitRemaining = 0;
  updateStatusText();
}

void OvQRobotBox::handleWaitRemainingChanged(int seconds)
{
  myWaitRemaining = seconds;
  updateStatusText();
}

void OvQRobotBox::updateStatusText()
{
  if (myStatusEdit == nullptr)
    return;
  if (myRobotData.isNull())
  {
    myStatusEdit->setText(QString(""));
    return;
  }
  const QString status = myRobotData->getStatus();
  if ((myOptions & OPTION_WAIT_STATUS) == 0)
  {
    // Without the wait option the text depends on the status alone, so an unchanged status needs
    // no rewrite.
    if (status != myLastStatus)
      myStatusEdit->setText(translated(status));
  }
  else
  {
    // Minutes are whole and rounded down: 150 seconds give "2 minutes", 119 give "1 minute", 45
    // give "45 seconds" and 1 gives "1 second". Status and number go into one arg() call, so a
    // "%2" within the server's status is not replaced.
    const int wait = myWaitRemaining;
    QString text;
    if (wait <= 0)
      text = status;
    else if (wait >= 120)
      text = tr("%1  (%2 minutes)").arg(status, QString::number(wait / 60));
    else if (wait >= 60)
      text = tr("%1  (%2 minute)").arg(status, QString::number(wait / 60));
    else if (wait >= 2)
      text = tr("%1  (%2 seconds)").arg(status, QString::number(wait));
    else
      text = tr("%1  (%2 second)").arg(status, QString::number(wait));
    // Written every time, since the time left can change while the status stays the same.
    myStatusEdit->setText(text);
  }
  myLastStatus = status;
}

void OvQRobotBox::handleCopyCurrent()
{
  // The cast gives null when the menu belongs to no line edit; the box then beeps and leaves the
  // clipboard alone.
  OvQLineEdit *lineEdit = qobject_cast<OvQLineEdit *>(myPopupMenu->getAssociatedObject());
  if (!OVQ_ASSERT(lineEdit != NULL))
  {
    QApplication::beep();
    return;
  }
  if (QClipboard *clipboard = QApplication::clipboard())
    clipboard->setText(lineEdit->text());
}

void OvQRobotBox::handleCopyAll()
{
  QString text;
  // Rows that are absent add no line. The values are copied as the fields show them, units and
  // time left included.
  auto addLine = [&text](const QString &label, OvQLineEdit *edit) {
    if (edit != nullptr)
      text += label + QLatin1Char('\t') + edit->text() + QLatin1Char('\n');
  };
  addLine(myStatusLabelText, myStatusEdit);
  addLine(tr("Mode:"), myModeEdit);
  addLine(tr("X:"), myXEdit);
  addLine(tr("Y:"), myYEdit);
  addLine(tr("Heading:"), myHeadingEdit);
  addLine(tr("Velocity:"), myVelocityEdit);
  addLine(tr("Voltage:"), myVoltageEdit);
  if (QClipboard *clipboard = QApplication::clipboard())
    clipboard->setText(text);
}
