#include "OvQLoginInfoBox.h"

#include "OvQComboBox.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

OvQLoginInfoBox::OvQLoginInfoBox(OvQUserNameUserPrefs *userNamePrefs,
                                 OvQRobotServerUserPrefs *serverPrefs, QWidget *parent,
                                 const char *name, Qt::WindowFlags flags,
                                 Qt::Alignment labelAlignment, int rowMask, bool isSingleServer)
  : QWidget(parent, flags),
    myUserNamePrefs(userNamePrefs),
    myServerPrefs(serverPrefs),
    myServerCombo(nullptr),
    myIsSingleServer(isSingleServer)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  grid->setColumnStretch(1, 3);

  int row = 0;
  if ((rowMask & ROW_SERVER) != 0)
  {
    QLabel *label =
      new QLabel(isSingleServer ? tr("Robot Server:") : tr("Robot Servers:"), this);
    label->setAlignment(labelAlignment | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    myServerCombo = new OvQComboBox(true, this, "serverCombo");
    myServerCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString pattern = isSingleServer ? QStringLiteral("[\\w\\.\\-\\:]*")
                                           : QStringLiteral("[\\w\\.\\-\\:\\,\\s]*");
    if (QLineEdit *edit = myServerCombo->lineEdit())
    {
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
      edit->setMaxLength(255);
    }
    if (!isSingleServer)
      myServerCombo->setToolTip(tr("Separate multiple robots with commas"));
    grid->addWidget(myServerCombo, row, 1);
    ++row;
  }
  grid->setRowStretch(row, 3);

  if (serverPrefs != nullptr)
    loadServerPrefs(serverPrefs);
}

OvQLoginInfoBox::~OvQLoginInfoBox() = default;

QString OvQLoginInfoBox::getServerText() const
{
  return myServerCombo != nullptr ? myServerCombo->currentText() : QString();
}

void OvQLoginInfoBox::loadServerPrefs(OvQRobotServerUserPrefs *prefs)
{
  if (prefs == nullptr || myServerCombo == nullptr)
    return;
  myServerCombo->clear();
  if (!prefs->getCurrent().isEmpty())
    myServerCombo->addItem(prefs->getCurrent());
  for (const QString &entry : prefs->getHistory())
  {
    if (!entry.isEmpty())
      myServerCombo->addItem(entry);
  }
  myServerCombo->setCurrentIndex(myServerCombo->count() > 0 ? 0 : -1);
}

void OvQLoginInfoBox::setSelectedRobotServer(const QString &text)
{
  if (myServerCombo != nullptr)
    myServerCombo->setEditText(text);
}
