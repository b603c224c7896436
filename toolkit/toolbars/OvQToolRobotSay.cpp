#include "OvQToolRobotSay.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQTextUtil.h"
#include "OvQToolButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

namespace {
/// The texts the history keeps.
constexpr int MAX_HISTORY = 20;

} // namespace

OvQToolRobotSay::OvQToolRobotSay(int robotId, QWidget *mainWindow, QWidget *parent,
                                 const char *name, bool isFollowingCurrentRobot)
  : QWidget(parent),
    myRobotId(0),
    myComboBox(nullptr),
    myToolButton(nullptr),
    myIsSayAvailable(false)
{
  // The robot id is applied by the first setRobotId() only.
  Q_UNUSED(robotId);
  setObjectName(QString::fromLatin1(name));

  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(new QLabel(QStringLiteral("  "), this));

  myToolButton = new OvQToolButton(QIcon(), tr("Say"), QString(), this,
                                   SLOT(handleSayButtonClicked()), this, "sayButton");
  myToolButton->setIconSet(QStringLiteral("robot_say.png"), QStringLiteral("robot/"), false);
  // As large as the icon drawn, like the tool bar's own buttons.
  const QList<QSize> iconSizes = myToolButton->icon().availableSizes();
  if (!iconSizes.isEmpty())
    myToolButton->setIconSize(iconSizes.first());
  myToolButton->setAutoRaise(true);
  myToolButton->setToolTip(tr("Make robot say text (at right)"));
  layout->addWidget(myToolButton);

  myComboBox = new OvQComboBox(true, this, "sayComboBox");
  myComboBox->setMaxCount(MAX_HISTORY);
  myComboBox->setMinimumWidth(88);
  // Return says the text; the history is kept by handleSayButtonClicked().
  myComboBox->setInsertPolicy(QComboBox::NoInsert);
  // The key presses of an editable box reach its line edit first.
  myComboBox->installEventFilter(this);
  if (myComboBox->lineEdit() != nullptr)
    myComboBox->lineEdit()->installEventFilter(this);
  // The drop-down list is as wide as its longest text already.
  connect(myComboBox, &QComboBox::editTextChanged, this, &OvQToolRobotSay::handleSayTextChanged);
  myComboBox->setToolTip(tr("Enter text for robot to say"));
  layout->addWidget(myComboBox);

  // The main window's tool button style says whether text labels show.
  QMainWindow *window = qobject_cast<QMainWindow *>(mainWindow);
  if (OVQ_ASSERT(mainWindow != NULL) && window != nullptr)
  {
    connect(window, &QMainWindow::toolButtonStyleChanged, this,
            [this](Qt::ToolButtonStyle style) { handleUsesTextLabelChanged(OvQTextUtil::isTextShown(style)); });
    handleUsesTextLabelChanged(OvQTextUtil::isTextShown(window->toolButtonStyle()));
  }

  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);

  setWhatsThis(tr("<p>To make the robot speak synthesized text, enter the text in the edit "
                  "field and then click the Say button (or simply press the Enter key). </p>"));
}

OvQToolRobotSay::~OvQToolRobotSay() = default;

QString OvQToolRobotSay::getToolText()
{
  if (myToolButton == nullptr)
    return QString();
  return myToolButton->text();
}

QPixmap OvQToolRobotSay::getToolPixmap()
{
  if (myToolButton == nullptr)
    return QPixmap();
  const QIcon icon = myToolButton->icon();
  if (icon.isNull())
    return QPixmap();
  const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
  return icon.pixmap(sizes.isEmpty() ? myToolButton->iconSize() : sizes.first(), QIcon::Normal,
                     QIcon::Off);
}

int OvQToolRobotSay::robotId() const
{
  return myRobotId;
}

bool OvQToolRobotSay::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::KeyPress && myComboBox != nullptr &&
      (watched == myComboBox || watched == myComboBox->lineEdit()))
  {
    const QKeyEvent *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
    {
      if (myToolButton != nullptr)
        myToolButton->animateClick();
      return true;
    }
    // Esc drops the text being typed; in an empty box it goes on to the
    // window, where it stops the robot.
    if (key == Qt::Key_Escape && keyEvent->modifiers() == Qt::NoModifier && !myComboBox->currentText().isEmpty())
    {
      myComboBox->clearEditText();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void OvQToolRobotSay::setRobotId(int robotId)
{
  myIsSayAvailable = false;
  myRobotId = robotId;
  if (OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId))
    myIsSayAvailable = commander->isCommandAvailable(OvQRobotCommands::AUDIO_SAY);
  myComboBox->setEnabled(myIsSayAvailable);
  handleSayTextChanged(myComboBox->currentText());
}

void OvQToolRobotSay::handleSayTextChanged(const QString &text)
{
  if (myToolButton != nullptr)
    myToolButton->setEnabled(myIsSayAvailable && !OvQ::isStringEmpty(text));
}

void OvQToolRobotSay::handleSayButtonClicked()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  const QString text = myComboBox->currentText();
  if (!OVQ_ASSERT((commander != NULL) && (!OvQ::isStringEmpty(text))))
    return;
  commander->sendCommand(OvQRobotCommands::AUDIO_SAY, text);

  // The selected entry said again moves to the top instead of doubling.
  const int current = myComboBox->currentIndex();
  if (current >= 0 && myComboBox->itemText(current) == text)
    myComboBox->removeItem(current);
  myComboBox->insertItem(0, text);
  while (myComboBox->count() > MAX_HISTORY)
    myComboBox->removeItem(myComboBox->count() - 1);
  myComboBox->setCurrentIndex(0);
  // Clearing the field disables the button again.
  myComboBox->setEditText(QString());
}

void OvQToolRobotSay::handleUsesTextLabelChanged(bool isUsingTextLabel)
{
  if (!OVQ_ASSERT(myToolButton != NULL))
    return;
  myToolButton->setToolButtonStyle(isUsingTextLabel ? Qt::ToolButtonTextUnderIcon
                                                     : Qt::ToolButtonIconOnly);
}
