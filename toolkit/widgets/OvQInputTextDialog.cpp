/*
 * Builds the prompt from top to bottom: label and line edit in one box, the button row under it.
 * OK and Cancel end the dialog through accept() and reject(), and the entered text stays in the
 * line edit for the caller to read.
 */
#include "OvQInputTextDialog.h"

#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQWindowTitle.h"

#include <QBoxLayout>
#include <QVBoxLayout>

OvQInputTextDialog::OvQInputTextDialog(const QString &caption, const QString &labelText,
                                       QLineEdit::EchoMode echoMode, const QString &text, bool isHorizontal,
                                       bool isOkNeedsText, int maxLength, QWidget *parent, const char *name)
  : QDialog(parent)
{
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(caption);
  setSizeGripEnabled(true);
  setMinimumWidth(200);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The vertical box is used through the same pointer type, so the calls below serve both
  // directions.
  OvQHBox *box = isHorizontal ? new OvQHBox(this) : new OvQVBox(this);
  box->setSpacing(8);
  box->setMargin(10);
  layout->addWidget(box);

  myLabel = new OvQLabel(labelText, box);
  myLineEdit = new OvQLineEdit(text, box);
  myLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Zero or less keeps QLineEdit's own limit. A limit also cuts the initial text: with 3, "abcdef"
  // becomes "abc".
  if (maxLength > 0)
    myLineEdit->setMaxLength(maxLength);
  myLineEdit->setEchoMode(echoMode);
  box->setStretchFactor(myLineEdit, 3);

  auto *buttonBar = new OvQPushButtonBar(this, nullptr, true, true);
  layout->addWidget(buttonBar);
  myOkButton = new OvQPushButton(tr("&OK"), buttonBar, "okBtn");
  connect(myOkButton, &QPushButton::clicked, this, &QDialog::accept);
  myCancelButton = new OvQPushButton(tr("&Cancel"), buttonBar, "cancelBtn");
  connect(myCancelButton, &QPushButton::clicked, this, &QDialog::reject);

  if (isOkNeedsText) {
    connect(myLineEdit, &QLineEdit::textChanged, this, &OvQInputTextDialog::handleTextChanged);
    // The initial text was set before the connect, so its state is applied by hand; otherwise OK
    // would start enabled over an empty line.
    handleTextChanged(text);
  }
  adjustSize();
  OvQWindowTitle::fitWidth(this);
}

OvQInputTextDialog::~OvQInputTextDialog() = default;

void OvQInputTextDialog::handleTextChanged(const QString &text)
{
  // Nothing is trimmed, so a single space is enough to enable OK.
  myOkButton->setEnabled(!text.isEmpty());
}
