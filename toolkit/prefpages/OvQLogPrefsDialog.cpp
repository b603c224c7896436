/*
 * Wraps one log preferences page in a dialog with OK and Cancel. accept() examines the unsaved
 * form, may refuse it or ask about overwriting, and only then saves and closes; an early return
 * keeps the dialog open with nothing stored. reject() resets the page before closing.
 */
#include "OvQLogPrefsDialog.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQLogPrefsBox.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace {
/// A modal warning with the application's name as caption; the index of the
/// button clicked, the escape button when the box was closed otherwise.
int showWarning(QWidget *parent, const QString &text, const QString &button0,
                const QString &button1, int defaultButton, int escapeButton)
{
  OvQMessageBox box(parent, "logWarning");
  box.setWindowTitle(OvQEnv::getIt()->getAppName());
  box.setIcon(2);
  box.setText(text);
  box.setButtonText(0, button0);
  // An empty second text gives a box with a single button.
  if (!button1.isEmpty())
    box.setButtonText(1, button1);
  box.setDefaultButton(defaultButton);
  box.setEscapeButton(escapeButton);
  return box.exec();
}
}

OvQLogPrefsDialog::OvQLogPrefsDialog(const QString &caption, QWidget *parent, const char *name,
                                     bool modal, Qt::WindowFlags flags)
  : QDialog(parent, flags),
    myLogPrefsBox(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(modal);
  setWindowTitle(caption);
  setSizeGripEnabled(true);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Passing null makes the page edit its own working copy, so the live settings stay unchanged
  // until savePrefs().
  myLogPrefsBox = new OvQLogPrefsBox(nullptr, this, "logPrefsBox");
  layout->addWidget(myLogPrefsBox);

  OvQPushButtonBar *buttonBar = new OvQPushButtonBar(this, "buttonBar", true, true);
  OvQPushButton *okButton = new OvQPushButton(tr("&OK"), buttonBar, "okButton");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &OvQLogPrefsDialog::accept);
  OvQPushButton *cancelButton = new OvQPushButton(tr("&Cancel"), buttonBar, "cancelButton");
  connect(cancelButton, &QPushButton::clicked, this, &OvQLogPrefsDialog::reject);
  layout->addWidget(buttonBar);

  adjustSize();
}

OvQLogPrefsDialog::~OvQLogPrefsDialog() = default;

void OvQLogPrefsDialog::accept()
{
  if (!OVQ_ASSERT(myLogPrefsBox != NULL))
    return;

  const OvLog::LogType type = myLogPrefsBox->getSelectedType();
  const QString fileName = myLogPrefsBox->getSelectedFileName();

  if (type == OvLog::File && fileName.isEmpty())
  {
    showWarning(this, tr("A file name must be specified."), tr("OK"), QString(), 0, 0);
    return;
  }

  // A plain log replaces the file it is given. That is fine for the file the
  // log writes now, but any other existing file is the user's to give up.
  if (type == OvLog::File && myLogPrefsBox->isOverwriteSelected() &&
      QFileInfo::exists(fileName) &&
      (myLogPrefsBox->isFileNameChanged() || fileName != OvQEnv::getIt()->getLogFileName()))
  {
    // No, index 1, is both the default and the escape button, so closing the box by accident keeps
    // the file. For example, an unchanged name that the log is writing now brings no question,
    // while the name of another existing file does.
    const int answer = showWarning(
        this, tr("File \"%1\" already exists\nand will be overwritten.\n\nContinue?").arg(fileName),
        tr("Yes"), tr("No"), 1, 1);
    if (answer != 0)
      return;
  }

  // Saved before the base call, which emits accepted() and ends exec(), so whoever reacts finds
  // the new settings in place.
  myLogPrefsBox->savePrefs();
  QDialog::accept();
}

void OvQLogPrefsDialog::reject()
{
  // Escape and the window's close button arrive here too. Without a page the dialog still closes,
  // whereas accept() refuses.
  if (OVQ_ASSERT(myLogPrefsBox != NULL))
    myLogPrefsBox->resetPrefs();
  QDialog::reject();
}
