/*
 * Wraps a single preference page in a dialog with OK and Cancel. The dialog is built with its
 * buttons alone, and setPrefsBox() adds the page afterwards, once. From then on OK verifies and
 * saves through the page and Cancel resets it; without a page both simply close the dialog.
 */
#include "OvQUserPrefsSingleDialog.h"

#include "OvQAssert.h"
#include "OvQHBox.h"
#include "OvQPushButton.h"
#include "OvQUserPrefsBox.h"

#include <QVBoxLayout>

OvQUserPrefsSingleDialog::OvQUserPrefsSingleDialog(const QString &caption, QWidget *parent,
                                                   const char *name, bool modal,
                                                   Qt::WindowFlags f)
  : QDialog(parent, f), myLayout(nullptr), myPrefsBox(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(modal);
  setWindowTitle(caption);
  setSizeGripEnabled(false);

  myLayout = new QVBoxLayout(this);
  myLayout->setContentsMargins(10, 10, 10, 10);
  myLayout->setSpacing(10);

  OvQHBox *buttonRow = new OvQHBox(this, "buttonRow");
  buttonRow->setSpacing(10);
  OvQPushButton *okButton = new OvQPushButton(tr("&OK"), buttonRow, "okButton");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &OvQUserPrefsSingleDialog::accept);
  OvQPushButton *cancelButton = new OvQPushButton(tr("&Cancel"), buttonRow, "cancelButton");
  connect(cancelButton, &QPushButton::clicked, this, &OvQUserPrefsSingleDialog::reject);
  myLayout->addWidget(buttonRow);

  adjustSize();
}

OvQUserPrefsSingleDialog::~OvQUserPrefsSingleDialog() = default;

void OvQUserPrefsSingleDialog::accept()
{
  if (myPrefsBox != nullptr)
  {
    if (!myPrefsBox->verifyInput(true))
      return;
    // Saved before the dialog finishes, so code reacting to its acceptance already finds the new
    // values in the live object.
    myPrefsBox->savePrefs();
  }
  QDialog::accept();
}

void OvQUserPrefsSingleDialog::reject()
{
  if (myPrefsBox != nullptr)
    myPrefsBox->resetPrefs();
  QDialog::reject();
}

bool OvQUserPrefsSingleDialog::setPrefsBox(OvQUserPrefsBox *box)
{
  // A refused page is left untouched and stays with the caller.
  if (!OVQ_ASSERT((myLayout != NULL) && (myPrefsBox == NULL) && (box != NULL)))
    return false;
  myPrefsBox = box;
  // Index 0 puts the page above the button row, which the constructor has already added. The
  // dialog becomes its parent and deletes it.
  myLayout->insertWidget(0, box);
  adjustSize();
  return true;
}
