#include "CorvanHelpAboutDialog.h"

#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"

#include <QChar>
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
  versionLabel->setTextFormat(Qt::PlainText);
  versionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  layout->addWidget(versionLabel);

  // The copyright sign goes in through markers so that the translated text
  // stays plain ASCII.
  const QString copyrightSign(QChar(169));
  auto *noticeLabel = new OvQLabel(tr("Copyright %1 2021-2026 Tolvane Robotics\n"
                                      "Copyright %2 2014-2020 Corvan Mobile Systems\n"
                                      "All rights reserved.")
                                       .arg(copyrightSign, copyrightSign),
                                   this, "notice");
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
