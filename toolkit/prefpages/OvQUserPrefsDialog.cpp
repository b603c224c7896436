/*
 * Gathers preference pages in tabs and carries out OK, Cancel and Reset for all of them together.
 * Edits and factory resets touch only the pages' working copies; accept() verifies the pages, then
 * copies them into the live objects, while reject() copies the live objects back. Preferences that
 * have no page cannot be held in a working copy, so their reset is remembered in
 * myIsGlobalResetPending and carried out by accept(). The page list fixes the order of verifying
 * and saving, and myCurrentBox tracks the page whose input must be valid before another tab may be
 * shown.
 */
#include "OvQUserPrefsDialog.h"

#include "OvQAssert.h"
#include "OvQClientRobotPrefsBox.h"
#include "OvQConfigDialog.h"
#include "OvQConfigUserPrefs.h"
#include "OvQEnv.h"
#include "OvQJoystickPrefsBox.h"
#include "OvQLocationPrefsBox.h"
#include "OvQMessageBox.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderPrefsBox.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"
#include "OvQUserPrefs.h"
#include "OvQUserPrefsBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

/// Gives the object its own factory values.
void resetToFactory(OvQUserPrefs *prefs)
{
  if (prefs == nullptr)
    return;
  // The object itself makes its defaults, so they are of the matching class; the caller has to
  // delete them.
  OvQUserPrefs *defaults = prefs->createDefault();
  if (defaults == nullptr)
    return;
  prefs->setPrefs(defaults);
  delete defaults;
}

} // namespace

OvQUserPrefsDialog::OvQUserPrefsDialog(const QString &caption, QWidget *parent, const char *name,
                                       bool modal, Qt::WindowFlags f, int pageFlags)
  : QDialog(parent, f),
    myHasPagesFromFlags(false),
    myPreviousBox(nullptr),
    myCurrentBox(nullptr),
    myIsGlobalResetPending(false),
    myTabWidget(nullptr),
    myButtonBox(nullptr),
    myResetButton(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(modal);
  setWindowTitle(caption);

  QVBoxLayout *layout = new QVBoxLayout(this);
  myTabWidget = new QTabWidget(this);
  // The dialog is at least as wide as all its tabs, so no page is hidden
  // behind scroll arrows.
  myTabWidget->setUsesScrollButtons(false);
  layout->addWidget(myTabWidget);
  // An index of -1, sent when no tab is left, gives a null widget, which the handler ignores.
  connect(myTabWidget, &QTabWidget::currentChanged, this,
          [this](int index) { handleCurrentChanged(myTabWidget->widget(index)); });

  myButtonBox = new QDialogButtonBox(this);
  // The help role makes a click emit helpRequested, which leads to resetToDefault() and leaves the
  // dialog open. An accept or reject role would close it.
  myResetButton = myButtonBox->addButton(tr("Reset..."), QDialogButtonBox::HelpRole);
  connect(myButtonBox, &QDialogButtonBox::helpRequested, this,
          &OvQUserPrefsDialog::handleHelpButtonPressed);
  QPushButton *ok = myButtonBox->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  myButtonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(myButtonBox, &QDialogButtonBox::accepted, this, &OvQUserPrefsDialog::accept);
  connect(myButtonBox, &QDialogButtonBox::rejected, this, &OvQUserPrefsDialog::reject);
  layout->addWidget(myButtonBox);

  // Each page takes its own working copy of the application's object.
  QList<OvQUserPrefsBox *> flagPages;
  if ((pageFlags & PAGE_COMM) != 0)
    flagPages.append(new OvQClientRobotPrefsBox(nullptr, nullptr, "commPrefsBox"));
  if ((pageFlags & PAGE_LOCATION) != 0)
    flagPages.append(new OvQLocationPrefsBox(nullptr, nullptr, "locationPrefsBox"));
  if ((pageFlags & PAGE_JOYSTICK) != 0)
    flagPages.append(new OvQJoystickPrefsBox(nullptr, nullptr, "joystickPrefsBox"));
  if ((pageFlags & PAGE_ROBOT_COMMANDER) != 0)
    flagPages.append(new OvQRobotCommanderPrefsBox(nullptr, nullptr, "robotCommanderPrefsBox"));
  // Set before the tabs are added: the first tab becomes current at once and triggers
  // handleCurrentChanged(), which then finds the page already current and returns.
  if (!flagPages.isEmpty())
    myCurrentBox = flagPages.first();
  for (OvQUserPrefsBox *box : flagPages)
    appendPage(box);
  myHasPagesFromFlags = !flagPages.isEmpty();

  resize(600, sizeHint().height());
}

OvQUserPrefsDialog::~OvQUserPrefsDialog() = default;

// Found by role, since no pointer to the button is kept; the first button with the accept role is
// returned.
QPushButton *OvQUserPrefsDialog::okButton() const
{
  const QList<QAbstractButton *> buttons = myButtonBox->buttons();
  for (QAbstractButton *button : buttons)
  {
    if (myButtonBox->buttonRole(button) == QDialogButtonBox::AcceptRole)
      return qobject_cast<QPushButton *>(button);
  }
  return nullptr;
}

QPushButton *OvQUserPrefsDialog::cancelButton() const
{
  const QList<QAbstractButton *> buttons = myButtonBox->buttons();
  for (QAbstractButton *button : buttons)
  {
    if (myButtonBox->buttonRole(button) == QDialogButtonBox::RejectRole)
      return qobject_cast<QPushButton *>(button);
  }
  return nullptr;
}

QPushButton *OvQUserPrefsDialog::resetButton() const
{
  return myResetButton;
}

// Keeps the list and the tabs in the same order. Adding the tab also gives the page a parent
// inside the dialog, so Qt deletes it with the dialog; the pages made from flags start without a
// parent and rely on this.
void OvQUserPrefsDialog::appendPage(OvQUserPrefsBox *box)
{
  myPrefsBoxes.append(box);
  myTabWidget->addTab(box, box->getTabLabel());
}

void OvQUserPrefsDialog::addPrefsBox(OvQUserPrefsBox *prefsBox)
{
  if (!OVQ_ASSERT(prefsBox != NULL))
    return;
  appendPage(prefsBox);
}

void OvQUserPrefsDialog::accept()
{
  // A separate pass ahead of saving: if the third page is invalid, the first two have not been
  // saved either. The first failure ends the pass, so the user sees the messages of one page at a
  // time.
  for (OvQUserPrefsBox *box : std::as_const(myPrefsBoxes))
  {
    if (!box->verifyInput(true))
      return;
    // An editor still open in the page hands its value over as it loses the
    // focus.
    QWidget *focus = QApplication::focusWidget();
    if (focus != nullptr && box->isAncestorOf(focus))
      focus->clearFocus();
  }

  // Events handled below may delete this dialog. The guard turns null in that case, and the method
  // returns without touching any member.
  QPointer<OvQUserPrefsDialog> guard(this);
  hide();
  QCoreApplication::processEvents();
  if (guard.isNull())
    return;

  qDebug("OvQUserPrefsDialog::accept() about to savePrefs");
  // A confirmed reset of the preferences without a page happens now, before
  // the pages save, so that what the operator set after the reset wins.
  if (myIsGlobalResetPending)
  {
    myIsGlobalResetPending = false;
    // For example, if the operator confirms a reset and then moves the forward velocity to 300,
    // this call puts the live object at its factory value and the keyboard page's savePrefs() then
    // writes 300 over it.
    resetGlobalPrefs();
  }
  for (OvQUserPrefsBox *box : std::as_const(myPrefsBoxes))
    box->savePrefs();
  QDialog::accept();
}

void OvQUserPrefsDialog::reject()
{
  // Dropped first, so that a reset confirmed before Cancel cannot take effect if the dialog is
  // shown again and accepted. Escape ends up in this method too.
  myIsGlobalResetPending = false;
  for (OvQUserPrefsBox *box : std::as_const(myPrefsBoxes))
    box->resetPrefs();
  QDialog::reject();
}

void OvQUserPrefsDialog::handleCurrentChanged(QWidget *widget)
{
  OvQUserPrefsBox *box = qobject_cast<OvQUserPrefsBox *>(widget);
  if (box == nullptr || box == myCurrentBox)
    return;
  qDebug("OvQUserPrefsDialog::handleCurrentChanged new current = %s",
         qPrintable(box->getTabLabel()));
  if (myCurrentBox == nullptr)
    return;
  // Checked silently, because the tab has already changed and a message now would appear over the
  // wrong page.
  if (myCurrentBox->verifyInput(false))
  {
    myPreviousBox = myCurrentBox;
    myCurrentBox = box;
    return;
  }
  // Going back triggers this handler again, but with the page that is still myCurrentBox, so the
  // inner call returns at once. Only then is the check repeated with messages, over the page they
  // concern.
  myTabWidget->setCurrentWidget(myCurrentBox);
  myCurrentBox->verifyInput(true);
}

void OvQUserPrefsDialog::handleHelpButtonPressed()
{
  resetToDefault();
}

QString OvQUserPrefsDialog::getResetText()
{
  return tr("All preferences will be reset to their default\n"
            "factory settings.  To save these changes,\n"
            "press OK on the Preferences window.") +
         tr("\n\nContinue to reset all preferences?");
}

QString OvQUserPrefsDialog::getResetCaption()
{
  return tr("%1 - Reset Preferences").arg(OvQEnv::getIt()->getAppName());
}

void OvQUserPrefsDialog::resetToDefault()
{
  // Built, sized and run as every other question of the program is: on the
  // heap, sized to its text before it shows, gone once it closes. A box
  // closed without a click answers "No".
  const int answer = OvQOptionalMessageBox::question(QString(), this, getResetCaption(), getResetText(), tr("Yes"),
                                                     tr("No"), QString(), 1, 1, Qt::PlainText);
  // The buttons count from 0, so 0 is "Yes"; any other answer leaves the pages and the pending
  // flag alone.
  if (answer != 0)
    return;

  // The dialog's text promises that nothing is kept before OK.
  if (myHasPagesFromFlags)
    myIsGlobalResetPending = true;

  // Only working copies change here. The live objects keep their values until accept() saves the
  // pages, which is why Cancel can still undo the reset.
  for (OvQUserPrefsBox *page : std::as_const(myPrefsBoxes))
  {
    OvQUserPrefs *curPrefs = page->getUserPrefs();
    if (!OVQ_ASSERT(curPrefs != NULL))
      continue;
    OvQUserPrefs *defaultPrefs = curPrefs->createDefault();
    if (!OVQ_ASSERT(defaultPrefs != NULL))
      continue;
    curPrefs->setPrefs(defaultPrefs);
    // Passing the same object again is deliberate: a page fills its widgets in setUserPrefs(), and
    // would otherwise go on showing the old values.
    page->setUserPrefs(curPrefs);
    delete defaultPrefs;
  }

  // The robot server shown on the communication page belongs to the
  // preferences reset on OK: show their factory value meanwhile.
  if (myIsGlobalResetPending)
  {
    OvQRobotServerUserPrefs *servers = OvQEnv::getIt()->getRobotServerUserPrefs();
    // The factory copy lives only to the end of this block. Without a server object it is null,
    // and the page is handed null.
    std::unique_ptr<OvQUserPrefs> defaults(servers != nullptr ? servers->createDefault() : nullptr);
    for (OvQUserPrefsBox *page : std::as_const(myPrefsBoxes))
    {
      if (auto *commPage = qobject_cast<OvQClientRobotPrefsBox *>(page))
        commPage->showServerPrefs(qobject_cast<OvQRobotServerUserPrefs *>(defaults.get()));
    }
  }
}

// Works on the live objects directly, with no working copy in between, so Cancel cannot undo it.
// Within the dialog it is therefore called from accept() alone, after a confirmed reset.
void OvQUserPrefsDialog::resetGlobalPrefs()
{
  OvQOptionalMessageBox::resetShowMessages();

  OvQEnv *env = OvQEnv::getIt();
  resetToFactory(env->getRobotServerUserPrefs());
  resetToFactory(env->getUserNameUserPrefs());

  // The commander preferences are reset only when the current robot has a commander, the same
  // condition under which the keyboard page finds its live object.
  if (OvQRobotCommander::getIt(env->getCurrentRobotId()) != nullptr)
    resetToFactory(OvQRobotCommander::getUserPrefs(true));

  resetToFactory(OvQConfigDialog::getUserPrefs(QStringLiteral("/ConfigData")));
  resetToFactory(OvQConfigDialog::getUserPrefs(QStringLiteral("/CentralConfig")));
}
