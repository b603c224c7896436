#include "CorvanHelpAboutDialog.h"

#include "CorvanCopyrightNotice.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"

#include <QVBoxLayout>

CorvanHelpAboutDialog::CorvanHelpAboutDialog(const QString &caption, QWidget *parent, const char *name)
  : QDialog(parent)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(true);
  resize(480, 300);
  setWindowTitle(caption);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(5);

  auto *versionLabel = new OvQLabel(tr("Version %1").arg(OvQEnv::getIt()->getAppVersion()), this, "version");
  // Plain text keeps characters such as "<" or "&" in the version as they are; in the notice label
  // below it also lets the newline character start a new line.
  versionLabel->setTextFormat(Qt::PlainText);
  versionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  layout->addWidget(versionLabel);

  auto *noticeLabel =
      new OvQLabel(CorvanCopyrightNotice::text() + QLatin1Char('\n') + tr("All rights reserved."), this, "notice");
  noticeLabel->setTextFormat(Qt::PlainText);
  noticeLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  layout->addWidget(noticeLabel);

  adjustSize();

  auto *buttonBar = new OvQPushButtonBar(this, "buttons", true, false);
  auto *okButton = new OvQPushButton(tr("&OK"), buttonBar, "ok");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &CorvanHelpAboutDialog::accept);
  layout->addWidget(buttonBar);
}

CorvanHelpAboutDialog::~CorvanHelpAboutDialog() = default;

void CorvanHelpAboutDialog::accept()
{
  QDialog::accept();
}
