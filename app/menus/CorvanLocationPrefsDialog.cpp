/*
 * Asks for the Computer ID in a dialog of fixed size built around a preferences box. The box holds
 * what the user enters; accept() has it save and reject() has it reset before the dialog closes,
 * so both ways out go through these overrides.
 */
#include "CorvanLocationPrefsDialog.h"

#include "OvQAssert.h"
#include "OvQLabel.h"
#include "OvQLocationPrefsBox.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"

#include <QVBoxLayout>

CorvanLocationPrefsDialog::CorvanLocationPrefsDialog(const QString &caption, QWidget *parent, const char *name,
                                                     bool modal, Qt::WindowFlags flags)
  : QDialog(parent, flags), myLocationPrefsBox(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(modal);
  setWindowTitle(caption);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);

  auto *titleLabel = new OvQLabel(tr("<br><b>Please enter your Computer ID.</b>"), this, "title");
  titleLabel->setTextFormat(Qt::RichText);
  layout->addWidget(titleLabel);

  myLocationPrefsBox = new OvQLocationPrefsBox(nullptr, this, "locationPrefs");
  myLocationPrefsBox->setMargin(0);
  layout->addWidget(myLocationPrefsBox);

  auto *noteLabel = new OvQLabel(tr("This window will not be displayed again.  To set or change your Computer ID "
                                    "at a later time, select the Main Menu, Tools, Preferences... item and click "
                                    "on the Computer ID tab."),
                                 this, "note");
  noteLabel->setTextFormat(Qt::PlainText);
  noteLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  noteLabel->setWordWrap(true);
  layout->addWidget(noteLabel);

  // The stretch takes up spare height, which keeps the buttons at the bottom edge.
  layout->addStretch(7);

  auto *buttonBar = new OvQPushButtonBar(this, "buttons", true, true);
  auto *okButton = new OvQPushButton(tr("&OK"), buttonBar, "ok");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &CorvanLocationPrefsDialog::accept);
  auto *cancelButton = new OvQPushButton(tr("&Cancel"), buttonBar, "cancel");
  connect(cancelButton, &QPushButton::clicked, this, &CorvanLocationPrefsDialog::reject);
  buttonBar->setMinimumWidth(380);
  layout->addWidget(buttonBar);

  setMinimumSize(385, 390);
  adjustSize();
  // The order matters: the minimum size is set first, adjustSize() then fits the dialog to its
  // contents, and only that result is frozen, at no less than 385 by 390.
  setFixedSize(size());
}

CorvanLocationPrefsDialog::~CorvanLocationPrefsDialog() = default;

void CorvanLocationPrefsDialog::accept()
{
  // Without the box nothing could be saved, so the dialog stays open.
  if (!OVQ_ASSERT(myLocationPrefsBox != NULL))
    return;
  myLocationPrefsBox->savePrefs();
  QDialog::accept();
}

void CorvanLocationPrefsDialog::reject()
{
  if (!OVQ_ASSERT(myLocationPrefsBox != NULL))
    return;
  // Escape and the window's close button reach this method as well as Cancel, so each of them
  // resets the box.
  myLocationPrefsBox->resetPrefs();
  QDialog::reject();
}
