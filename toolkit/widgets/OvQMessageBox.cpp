#include "OvQMessageBox.h"

#include "OvQDialogAnswerHook.h"

#include "OvQApplication.h"
#include "OvQAssert.h"
#include "OvQCheckBox.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQWindowTitle.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString MESSAGES_GROUP = QStringLiteral("/Messages");
const QString MESSAGE_CHOICES_GROUP = QStringLiteral("/MessageChoices");
const QString INVALID_KEY = QStringLiteral("INVALID_KEY");

/// The environment's settings, entered into a group; null (with the
/// assertion line) when none could be made.
std::unique_ptr<QSettings> openGroup(const QString &group)
{
  std::unique_ptr<QSettings> settings(OvQEnv::getIt()->createSettings());
  if (!OVQ_ASSERT(settings != NULL))
    return nullptr;
  settings->beginGroup(group);
  return settings;
}

/// Every optional box alive, in the order they were made.
std::vector<OvQOptionalMessageBox *> &liveOptionalBoxes()
{
  static std::vector<OvQOptionalMessageBox *> boxes;
  return boxes;
}

/// Set while a choice is handed to boxes (or cleared in them) from outside:
/// a box changed so passes nothing on.
bool isSettingChoices = false;

} // namespace

void OvQMessageBox::setAnswerHook(const std::function<void(OvQMessageBox *)> &hook)
{
  OvQDialogAnswerHook<OvQMessageBox>::set(hook);
}

namespace {

/// A box's size hint does not count the lines its message wraps into at
/// the width it is given: grows the box to the height its layout needs at
/// its present width.
void fitHeightToWidth(QWidget *box)
{
  QLayout *boxLayout = box->layout();
  if (boxLayout == nullptr)
    return;
  boxLayout->activate();
  if (!boxLayout->hasHeightForWidth())
    return;
  const int height = boxLayout->totalHeightForWidth(box->width());
  if (height > box->height())
    box->resize(box->width(), height);
}

} // namespace

OvQMessageBox::OvQMessageBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : QDialog(parent, flags)
{
  build(false, name);
}

OvQMessageBox::OvQMessageBox(bool withCheckBox, QWidget *parent, const char *name,
                             Qt::WindowFlags flags)
  : QDialog(parent, flags)
{
  build(withCheckBox, name);
}

void OvQMessageBox::build(bool withCheckBox, const char *name)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  myIsAutoClose = true;
  myIcon = 0;
  myDoNotShowCheckBox = nullptr;
  for (OvQPushButton *&button : myPushButtons)
    button = nullptr;
  myDefaultButton = -1;
  myEscapeButton = -1;
  myCloseTimer = nullptr;
  myIsAutoCloseBeforeClose = true;
  myIsAnswered = false;
  myIsUnprompted = false;

  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  grid->setRowMinimumHeight(0, 8);

  myIconLabel = new OvQLabel(this, "iconLabel");
  grid->addWidget(myIconLabel, 1, 0, Qt::AlignTop | Qt::AlignHCenter);

  myLabel = new OvQLabel(this, "messageLabel");
  myLabel->setTextFormat(Qt::PlainText);
  myLabel->setAlignment((myLabel->alignment() & ~(Qt::AlignHCenter | Qt::AlignBottom)) |
                        Qt::AlignTop);
  myLabel->setWordWrap(true);
  grid->addWidget(myLabel, 1, 1);
  grid->setColumnStretch(1, 3);
  grid->setRowMinimumHeight(2, 8);

  int buttonRow = 3;
  if (withCheckBox)
  {
    myDoNotShowCheckBox = new OvQCheckBox(tr("Do not show this message again"), this,
                                          "doNotShowCheckBox");
    grid->addWidget(myDoNotShowCheckBox, 3, 0, 1, 2);
    grid->setRowMinimumHeight(4, 8);
    buttonRow = 5;
  }
  grid->setRowStretch(buttonRow - 1, 3);

  // The bar between two empty stretching labels keeps the buttons centred.
  OvQHBox *row = new OvQHBox(this, "buttonRow");
  OvQLabel *leading = new OvQLabel(row);
  myButtonBar = new OvQPushButtonBar(row, "buttonBar", true, false);
  OvQLabel *trailing = new OvQLabel(row);
  row->setStretchFactor(leading, 3);
  row->setStretchFactor(myButtonBar, 1);
  row->setStretchFactor(trailing, 3);
  grid->addWidget(row, buttonRow, 0, 1, 2);
}

OvQMessageBox::~OvQMessageBox() = default;

bool OvQMessageBox::isAutoClose() const
{
  return myIsAutoClose;
}

void OvQMessageBox::setAutoClose(bool isAutoClose)
{
  myIsAutoClose = isAutoClose;
}

QString OvQMessageBox::text() const
{
  if (!OVQ_ASSERT(myLabel != NULL))
    return QString();
  return myLabel->text();
}

void OvQMessageBox::setText(const QString &text)
{
  if (!OVQ_ASSERT(myLabel != NULL))
    return;
  myLabel->setText(text);
  // The label never shrinks below what it has shown.
  if (myLabel->height() > myLabel->minimumHeight())
    myLabel->setMinimumHeight(myLabel->height());
  updateGeometry();
  adjustSize();
  fitHeightToWidth(this);
}

void OvQMessageBox::setTextFormat(Qt::TextFormat format)
{
  if (!OVQ_ASSERT(myLabel != NULL))
    return;
  myLabel->setTextFormat(format);
}

int OvQMessageBox::icon() const
{
  return myIcon;
}

void OvQMessageBox::setIcon(int kind)
{
  myIcon = kind;
  QStyle::StandardPixmap standard;
  switch (kind)
  {
    case 1:
      standard = QStyle::SP_MessageBoxInformation;
      break;
    case 2:
      standard = QStyle::SP_MessageBoxWarning;
      break;
    case 3:
      standard = QStyle::SP_MessageBoxCritical;
      break;
    case 4:
      standard = QStyle::SP_MessageBoxQuestion;
      break;
    default:
      myIconPixmap = QPixmap();
      myIconLabel->setPixmap(myIconPixmap);
      return;
  }
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  myIconPixmap = style()->standardIcon(standard, nullptr, this).pixmap(size, size);
  myIconLabel->setPixmap(myIconPixmap);
}

void OvQMessageBox::setIconPixmap(const QPixmap &pixmap)
{
  myIconPixmap = pixmap;
  myIconLabel->setPixmap(myIconPixmap);
  myIcon = 0;
}

OvQPushButton *OvQMessageBox::button(int index) const
{
  if (index < 0 || index >= MAX_BUTTON_COUNT)
    return nullptr;
  return myPushButtons[index];
}

void OvQMessageBox::setDefaultButton(int button)
{
  myDefaultButton = button;
  for (int i = 0; i < MAX_BUTTON_COUNT; ++i)
  {
    if (myPushButtons[i] == nullptr)
      continue;
    myPushButtons[i]->setDefault(i == button);
    if (i == button)
      myPushButtons[i]->setFocus();
  }
}

void OvQMessageBox::setEscapeButton(int button)
{
  myEscapeButton = button;
}

QString OvQMessageBox::buttonText(int button) const
{
  if (!OVQ_ASSERT((button >= 0) && (button < MAX_BUTTON_COUNT)))
    return QString();
  if (myPushButtons[button] == nullptr)
    return QString();
  return myPushButtons[button]->text();
}

void OvQMessageBox::setButtonText(int button, const QString &text)
{
  if (!OVQ_ASSERT((button >= 0) && (button < MAX_BUTTON_COUNT)))
    return;
  if (!OVQ_ASSERT(myButtonBar != NULL))
    return;
  if (text.isEmpty())
    return;
  if (myPushButtons[button] == nullptr)
  {
    for (int i = 0; i <= button; ++i)
    {
      if (myPushButtons[i] != nullptr)
        continue;
      myPushButtons[i] = new OvQPushButton(myButtonBar);
      connect(myPushButtons[i], &QAbstractButton::clicked, this, &OvQMessageBox::handleButtonClicked);
      if (myButtonBar->isVisible())
        myPushButtons[i]->show();
    }
    // The bar and its row keep the size hint they had without these buttons
    // until told, and a box sized now would cut the row.
    myButtonBar->updateGeometry();
    if (QWidget *row = myButtonBar->parentWidget())
      row->updateGeometry();
  }
  myPushButtons[button]->setText(text);
}

int OvQMessageBox::exec()
{
  return OvQDialogAnswerHook<OvQMessageBox>::exec(this);
}

void OvQMessageBox::reject()
{
  // The dialog's own reject ends with 0, which is also the first button: a
  // question closed from its title bar would read as its first answer.
  const bool wasAnswered = myIsAnswered;
  // Ended, the box is answered: a click of a key pressed just before lands
  // on nothing.
  myIsAnswered = true;
  if (!wasAnswered && myEscapeButton >= 0 && myEscapeButton < MAX_BUTTON_COUNT &&
      myPushButtons[myEscapeButton] != nullptr)
  {
    done(myEscapeButton);
    return;
  }
  QDialog::reject();
}

void OvQMessageBox::startClose()
{
  if (myCloseTimer == nullptr)
  {
    myCloseTimer = new QTimer(this);
    myCloseTimer->setSingleShot(true);
    connect(myCloseTimer, &QTimer::timeout, this, &OvQMessageBox::handleCloseTimeout);
  }
  if (!myCloseTimer->isActive())
    myIsAutoCloseBeforeClose = myIsAutoClose;
  myIsAutoClose = true;
  myCloseTimer->start(CLOSE_DELAY_MSECS);
  setButtonsEnabled(false);
}

bool OvQMessageBox::isClosePending() const
{
  return myCloseTimer != nullptr && myCloseTimer->isActive();
}

void OvQMessageBox::cancelPendingClose()
{
  if (!isClosePending())
    return;
  myCloseTimer->stop();
  myIsAutoClose = myIsAutoCloseBeforeClose;
  myIsAnswered = false;
  setButtonsEnabled(true);
}

bool OvQMessageBox::close()
{
  return QDialog::close();
}

void OvQMessageBox::setButtonsEnabled(bool isEnabled)
{
  for (OvQPushButton *button : myPushButtons)
    if (button != nullptr)
      button->setEnabled(isEnabled);
  setCursor(isEnabled ? Qt::ArrowCursor : Qt::WaitCursor);
}

void OvQMessageBox::setDoNotShowText(const QString &text)
{
  if (!OVQ_ASSERT(myDoNotShowCheckBox != NULL))
    return;
  myDoNotShowCheckBox->setText(text);
}

void OvQMessageBox::handleButtonClicked()
{
  // A box answers once: a click that lands after the answer (an animated
  // click of a key pressed just before, a button enabled again) or while
  // the box is closing reports nothing.
  if (myIsAnswered || isClosePending())
    return;
  int index = 0;
  for (int i = 0; i < MAX_BUTTON_COUNT; ++i)
    if (myPushButtons[i] != nullptr && sender() == myPushButtons[i])
      index = i;

  myIsAnswered = true;
  QPointer<OvQMessageBox> self(this);
  emit buttonClicked(index);
  if (self.isNull())
    return;
  if (myIsAutoClose)
  {
    done(index);
  }
  else
  {
    setResult(index);
    setButtonsEnabled(false);
  }
}

void OvQMessageBox::handleCloseTimeout()
{
  setCursor(Qt::ArrowCursor);
  close();
}

void OvQMessageBox::setFocus()
{
  QDialog::setFocus();
}

void OvQMessageBox::setActiveWindow()
{
  QDialog::activateWindow();
}

void OvQMessageBox::hide()
{
  QDialog::hide();
}

void OvQMessageBox::show()
{
  // Shown again by its owner, the box is wanted: a delayed close that an
  // earlier state started no longer applies.
  cancelPendingClose();
  // Before the main window exists the box is shown as a tool window; the
  // window keeps the type it was shown with, the box's own flags are put back
  // right after. They are put back without telling the window system, since
  // changing the flags of a shown window would hide it again.
  OvQApplication *app = OvQApplication::getApp();
  if ((app == nullptr || app->mainWidget() == nullptr) && !isVisible() &&
      windowType() != Qt::Tool)
  {
    const Qt::WindowFlags flags = windowFlags();
    setWindowFlags(flags | Qt::Tool);
    QDialog::show();
    overrideWindowFlags(flags);
    return;
  }
  QDialog::show();
}

void OvQMessageBox::setUnprompted(bool isUnprompted)
{
  myIsUnprompted = isUnprompted;
}

bool OvQMessageBox::hasEscapeButton() const
{
  return myEscapeButton >= 0 && myEscapeButton < MAX_BUTTON_COUNT;
}

bool OvQMessageBox::isWaitingForAButton() const
{
  return !myIsAutoClose && !hasEscapeButton();
}

void OvQMessageBox::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape && hasEscapeButton())
  {
    if (myPushButtons[myEscapeButton] != nullptr)
      myPushButtons[myEscapeButton]->animateClick();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && isWaitingForAButton())
  {
    // Nothing to answer with: the owner waits for a button.
    event->accept();
    return;
  }
  // A box that opened by itself may take the keyboard while the operator
  // types into the window: a letter meant there answers nothing. Alt with
  // the letter is the buttons' own shortcut.
  if (!myIsUnprompted && !(event->modifiers() & Qt::AltModifier) && event->key() != 0)
  {
    for (OvQPushButton *button : myPushButtons)
    {
      if (button == nullptr)
        continue;
      const QKeySequence accel = button->shortcut();
      if (accel.isEmpty())
        continue;
      const int key = int(accel[0].key());
      if (key != 0 && key == event->key())
      {
        button->animateClick();
        event->accept();
        return;
      }
    }
  }
  QDialog::keyPressEvent(event);
}

void OvQMessageBox::closeEvent(QCloseEvent *event)
{
  if (!myIsAutoClose)
  {
    if (hasEscapeButton())
    {
      if (myIsAnswered)
      {
        // Answered already: the box waits for its owner's close and
        // reports nothing more.
        qDebug("OvQMessageBox::closeEvent() auto close is off, already answered");
        event->ignore();
        return;
      }
      qDebug("OvQMessageBox::closeEvent() auto close is off, about to emit clicked(%i)",
             myEscapeButton);
      myIsAnswered = true;
      QPointer<OvQMessageBox> self(this);
      emit buttonClicked(myEscapeButton);
      if (self.isNull())
        return;
      setResult(myEscapeButton);
      setButtonsEnabled(false);
      event->ignore();
      return;
    }
    // The owner waits for a button (a server for its answer): a close
    // would leave it waiting for good. The box stays until a button is
    // clicked and the owner's startClose().
    qDebug("OvQMessageBox::closeEvent() auto close is off, but no escape button specified: the box stays");
    event->ignore();
    return;
  }
  QPointer<OvQMessageBox> self(this);
  emit aboutToClose();
  if (self.isNull())
    return;
  QDialog::closeEvent(event);
}

void OvQMessageBox::showEvent(QShowEvent *event)
{
  // A window brought back by the window system (restored from an icon) is
  // the same showing: its answer stands.
  if (!event->spontaneous())
  {
    cancelPendingClose();
    myIsAnswered = false;
    setButtonsEnabled(true);
  }
  QDialog::showEvent(event);
  // Its title whole in the title bar, and its text at that width.
  OvQWindowTitle::fitWidth(this);
  fitHeightToWidth(this);
}

// --- OvQOptionalMessageBox ---

OvQOptionalMessageBox::OvQOptionalMessageBox(const QString &settingsKey, QWidget *parent,
                                             const char *name, Qt::WindowFlags flags,
                                             bool withCheckBox)
  : OvQMessageBox(withCheckBox, parent, name, flags),
    myShowAgainFlag(nullptr),
    mySettingsKey(settingsKey),
    myRequiredButton(-1),
    myIsChoiceMade(false)
{
  initCheckBox();
}

OvQOptionalMessageBox::OvQOptionalMessageBox(bool *showAgainFlag, QWidget *parent,
                                             const char *name, Qt::WindowFlags flags,
                                             bool withCheckBox)
  : OvQMessageBox(withCheckBox, parent, name, flags),
    myShowAgainFlag(showAgainFlag),
    myRequiredButton(-1),
    myIsChoiceMade(false)
{
  initCheckBox();
}

OvQOptionalMessageBox::~OvQOptionalMessageBox()
{
  std::vector<OvQOptionalMessageBox *> &boxes = liveOptionalBoxes();
  boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
}

void OvQOptionalMessageBox::initCheckBox()
{
  liveOptionalBoxes().push_back(this);
  // A box made without the check box (a message without a settings key)
  // has no choice to remember.
  if (myDoNotShowCheckBox == nullptr)
    return;
  myDoNotShowCheckBox->setChecked(myShowAgainFlag != nullptr && !*myShowAgainFlag);
  connect(myDoNotShowCheckBox, &QAbstractButton::toggled, this,
          &OvQOptionalMessageBox::handleShowAgainToggled);
  takeChoice();
}

void OvQOptionalMessageBox::setKey(const QString &key)
{
  mySettingsKey = key;
  takeChoice();
}

void OvQOptionalMessageBox::setRequiredButton(int button)
{
  myRequiredButton = button;
}

void OvQOptionalMessageBox::handleShowAgainToggled(bool isChecked)
{
  const bool isShowAgain = !isChecked;
  myIsChoiceMade = true;
  if (myShowAgainFlag != nullptr)
    *myShowAgainFlag = isShowAgain;

  // An answered or closing box keeps its buttons frozen.
  if (myRequiredButton != -1 && button(myRequiredButton) != nullptr && !myIsAnswered && !isClosePending())
  {
    if (isChecked)
    {
      setButtonsEnabled(false);
      button(myRequiredButton)->setEnabled(true);
      setCursor(Qt::ArrowCursor);
    }
    else
    {
      setButtonsEnabled(true);
    }
  }
  QPointer<OvQOptionalMessageBox> self(this);
  emit showAgainToggled(isShowAgain);
  if (!self.isNull())
    shareChoice(isChecked);
}

void OvQOptionalMessageBox::shareChoice(bool isChecked)
{
  // Each box of the key is reached from here.
  if (isSettingChoices || mySettingsKey.isEmpty())
    return;
  std::vector<QPointer<OvQOptionalMessageBox>> others;
  for (OvQOptionalMessageBox *box : liveOptionalBoxes())
    if (box != this && box->mySettingsKey == mySettingsKey && box->myDoNotShowCheckBox != nullptr)
      others.emplace_back(box);
  isSettingChoices = true;
  for (const QPointer<OvQOptionalMessageBox> &box : others)
  {
    if (box.isNull())
      continue;
    // A box already showing the choice hears nothing of it; it holds the
    // choice all the same.
    box->myIsChoiceMade = true;
    box->myDoNotShowCheckBox->setChecked(isChecked);
  }
  isSettingChoices = false;
}

void OvQOptionalMessageBox::takeChoice()
{
  if (myDoNotShowCheckBox == nullptr || mySettingsKey.isEmpty())
    return;
  // Made while the user has answered the question in another box of the
  // key, the box shows that answer.
  for (OvQOptionalMessageBox *box : liveOptionalBoxes())
  {
    if (box == this || box->mySettingsKey != mySettingsKey || box->myDoNotShowCheckBox == nullptr ||
        !box->myIsChoiceMade)
      continue;
    myIsChoiceMade = true;
    myDoNotShowCheckBox->setChecked(box->myDoNotShowCheckBox->isChecked());
    return;
  }
}

void OvQOptionalMessageBox::hideEvent(QHideEvent *event)
{
  OvQMessageBox::hideEvent(event);
  const bool isShowAgain =
    (myDoNotShowCheckBox == nullptr) ? true : !myDoNotShowCheckBox->isChecked();
  if (mySettingsKey.isEmpty())
    return;
  std::unique_ptr<QSettings> settings = openGroup(MESSAGES_GROUP);
  if (settings == nullptr)
    return;
  // Only a change is written: writing flushes the settings file to the disk
  // on this thread, which also carries the keys and Stop of every robot, and
  // a busy disk holds it there for half a second and more; each lost robot's
  // box hides here. A choice already stored, or the default of an entry
  // never made, is left as it is.
  if (settings->value(mySettingsKey, true).toBool() != isShowAgain)
    settings->setValue(mySettingsKey, isShowAgain);
  settings->endGroup();
}

bool OvQOptionalMessageBox::isShowMessage(const QString &key)
{
  if (key.isEmpty())
    return true;
  std::unique_ptr<QSettings> settings = openGroup(MESSAGES_GROUP);
  if (settings == nullptr)
    return true;
  const bool isShow = settings->value(key, true).toBool();
  settings->endGroup();
  return isShow;
}

void OvQOptionalMessageBox::resetShowMessages()
{
  // The choices the boxes alive hold go too, so that no box hiding later
  // writes one back and no box made later takes one.
  const std::vector<QPointer<OvQOptionalMessageBox>> boxes(liveOptionalBoxes().begin(),
                                                           liveOptionalBoxes().end());
  isSettingChoices = true;
  for (const QPointer<OvQOptionalMessageBox> &box : boxes)
  {
    if (!box.isNull() && box->myDoNotShowCheckBox != nullptr && !box->mySettingsKey.isEmpty())
      box->myDoNotShowCheckBox->setChecked(false);
    if (!box.isNull())
      box->myIsChoiceMade = false;
  }
  isSettingChoices = false;
  std::unique_ptr<QSettings> settings = openGroup(MESSAGES_GROUP);
  if (settings == nullptr)
    return;
  const QStringList keys = settings->allKeys();
  for (const QString &key : keys)
  {
    qDebug("OvQOptionalMessageBox::resetShowMessages() About to reset %s", qPrintable(key));
    settings->remove(QLatin1Char('/') + key);
  }
  settings->endGroup();
}

void OvQOptionalMessageBox::setMessageChoice(const QString &key, int choice)
{
  if (key.isEmpty())
    return;
  std::unique_ptr<QSettings> settings = openGroup(MESSAGE_CHOICES_GROUP);
  if (settings == nullptr)
    return;
  settings->setValue(key, choice);
  settings->endGroup();
}

int OvQOptionalMessageBox::getMessageChoice(const QString &key)
{
  if (key.isEmpty())
    return -1;
  std::unique_ptr<QSettings> settings = openGroup(MESSAGE_CHOICES_GROUP);
  if (settings == nullptr)
    return -1;
  bool isNumber = false;
  const int choice = settings->value(key, -1).toInt(&isNumber);
  settings->endGroup();
  return isNumber ? choice : -1;
}

int OvQOptionalMessageBox::information(bool *showAgainFlag, QWidget *parent, const QString &caption,
                                       const QString &text, const QString &button0Text,
                                       const QString &button1Text, const QString &button2Text,
                                       int defaultButton, int escapeButton,
                                       Qt::TextFormat textFormat)
{
  return showMessageBox(1, showAgainFlag, parent, caption, text, button0Text, button1Text,
                        button2Text, defaultButton, escapeButton, INVALID_KEY, textFormat,
                        QString(), -1, true);
}

int OvQOptionalMessageBox::information(const QString &settingsKey, QWidget *parent,
                                       const QString &caption, const QString &text,
                                       const QString &button0Text, const QString &button1Text,
                                       const QString &button2Text, int defaultButton,
                                       int escapeButton, Qt::TextFormat textFormat, bool showAgain,
                                       const QString &doNotShowText, int requiredButton)
{
  bool showAgainFlag = true;
  return showMessageBox(1, &showAgainFlag, parent, caption, text, button0Text, button1Text,
                        button2Text, defaultButton, escapeButton, settingsKey, textFormat,
                        doNotShowText, requiredButton, showAgain);
}

int OvQOptionalMessageBox::warning(bool *showAgainFlag, QWidget *parent, const QString &caption,
                                   const QString &text, const QString &button0Text,
                                   const QString &button1Text, const QString &button2Text,
                                   int defaultButton, int escapeButton, Qt::TextFormat textFormat)
{
  return showMessageBox(2, showAgainFlag, parent, caption, text, button0Text, button1Text,
                        button2Text, defaultButton, escapeButton, INVALID_KEY, textFormat,
                        QString(), -1, true);
}

int OvQOptionalMessageBox::warning(const QString &settingsKey, QWidget *parent,
                                   const QString &caption, const QString &text,
                                   const QString &button0Text, const QString &button1Text,
                                   const QString &button2Text, int defaultButton, int escapeButton,
                                   Qt::TextFormat textFormat, bool showAgain,
                                   const QString &doNotShowText, int requiredButton)
{
  bool showAgainFlag = true;
  return showMessageBox(2, &showAgainFlag, parent, caption, text, button0Text, button1Text,
                        button2Text, defaultButton, escapeButton, settingsKey, textFormat,
                        doNotShowText, requiredButton, showAgain);
}

int OvQOptionalMessageBox::question(const QString &settingsKey, QWidget *parent,
                                    const QString &caption, const QString &text,
                                    const QString &button0Text, const QString &button1Text,
                                    const QString &button2Text, int defaultButton, int escapeButton,
                                    Qt::TextFormat textFormat, bool showAgain,
                                    const QString &doNotShowText, int requiredButton)
{
  bool showAgainFlag = true;
  return showMessageBox(4, &showAgainFlag, parent, caption, text, button0Text, button1Text,
                        button2Text, defaultButton, escapeButton, settingsKey, textFormat,
                        doNotShowText, requiredButton, showAgain);
}

int OvQOptionalMessageBox::critical(const QString &settingsKey, QWidget *parent,
                                    const QString &caption, const QString &text,
                                    const QString &button0Text, const QString &button1Text,
                                    const QString &button2Text, int defaultButton, int escapeButton,
                                    Qt::TextFormat textFormat, bool showAgain,
                                    const QString &doNotShowText, int requiredButton)
{
  bool showAgainFlag = true;
  return showMessageBox(3, &showAgainFlag, parent, caption, text, button0Text, button1Text,
                        button2Text, defaultButton, escapeButton, settingsKey, textFormat,
                        doNotShowText, requiredButton, showAgain);
}

int OvQOptionalMessageBox::showMessageBox(int iconKind, bool *showAgainFlag, QWidget *parent,
                                          const QString &caption, const QString &text,
                                          const QString &button0Text, const QString &button1Text,
                                          const QString &button2Text, int defaultButton,
                                          int escapeButton, const QString &settingsKey,
                                          Qt::TextFormat textFormat, const QString &doNotShowText,
                                          int requiredButton, bool showAgain)
{
  if ((showAgainFlag != nullptr && !*showAgainFlag) || !isShowMessage(settingsKey))
    return defaultButton;
  if (showAgainFlag != nullptr)
    *showAgainFlag = showAgain;
  return buildMessageBox(iconKind, showAgainFlag, parent, caption, text, button0Text, button1Text, button2Text,
                         defaultButton, escapeButton, settingsKey, textFormat, doNotShowText, requiredButton,
                         showAgain)
    ->exec();
}

OvQOptionalMessageBox *OvQOptionalMessageBox::makeMessageBox(int iconKind, const QString &settingsKey,
                                                             QWidget *parent, const QString &caption,
                                                             const QString &text, const QString &button0Text,
                                                             const QString &button1Text,
                                                             const QString &button2Text, int defaultButton,
                                                             int escapeButton, Qt::TextFormat textFormat,
                                                             bool showAgain, const QString &doNotShowText,
                                                             int requiredButton)
{
  if (!isShowMessage(settingsKey))
    return nullptr;
  return buildMessageBox(iconKind, nullptr, parent, caption, text, button0Text, button1Text, button2Text,
                         defaultButton, escapeButton, settingsKey, textFormat, doNotShowText, requiredButton,
                         showAgain);
}

OvQOptionalMessageBox *OvQOptionalMessageBox::buildMessageBox(int iconKind, bool *showAgainFlag, QWidget *parent,
                                                              const QString &caption, const QString &text,
                                                              const QString &button0Text,
                                                              const QString &button1Text,
                                                              const QString &button2Text, int defaultButton,
                                                              int escapeButton, const QString &settingsKey,
                                                              Qt::TextFormat textFormat,
                                                              const QString &doNotShowText, int requiredButton,
                                                              bool showAgain)
{
  const bool withCheckBox = !settingsKey.isEmpty();
  OvQOptionalMessageBox *box =
    new OvQOptionalMessageBox(showAgainFlag, parent, "OvQOptionalInfoBox", Qt::WindowFlags(),
                              withCheckBox);
  // Without a flag of the caller's the check box starts from the wish
  // itself; starting from it is no choice of the user's.
  if (showAgainFlag == nullptr && box->myDoNotShowCheckBox != nullptr)
  {
    const QSignalBlocker quiet(box->myDoNotShowCheckBox);
    box->myDoNotShowCheckBox->setChecked(!showAgain);
  }
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(caption);
  box->setTextFormat(textFormat);
  if (withCheckBox && settingsKey != INVALID_KEY)
    box->setKey(settingsKey);
  box->setText(text);
  box->setIcon(iconKind);
  if (withCheckBox && !doNotShowText.isEmpty())
    box->setDoNotShowText(doNotShowText);

  box->setButtonText(0, button0Text.isEmpty() ? tr("OK") : button0Text);
  box->setButtonText(1, button1Text);
  box->setButtonText(2, button2Text);

  box->setDefaultButton(defaultButton);
  box->setEscapeButton(escapeButton);
  box->setRequiredButton(requiredButton);
  box->adjustSize();
  box->setMinimumSize(box->size());

  box->setModal(true);
  return box;
}
