#include "OvQLoginInfoBox.h"

#include "OvQComboBox.h"
#include "OvQLineEdit.h"
#include "OvQPushButton.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>

namespace {
const int NAME_MAX_LENGTH = 30;
const int SERVER_MAX_LENGTH = 255;
/// A list of servers holds a fleet: a thousand addresses with their ports
/// fit in the longest text a line edit takes.
const int SERVER_LIST_MAX_LENGTH = 32767;
const int PASSWORD_MIN_WIDTH = 100;
/// A combo box at least this wide is capped at COMBO_MAX_WIDTH; a narrower
/// one is widened to the server combo's width and a little more.
const int COMBO_WIDE = 130;
const int COMBO_MAX_WIDTH = 150;
const int COMBO_EXTRA_WIDTH = 20;
/// The characters a name or server field is sized for, as many as an empty
/// combo box: the field's width never comes from what it holds.
const int COMBO_ROOM_CHARS = 7;
/// The characters the drop-down of a field shows at most: a longer entry
/// (a list of servers) is cut in its middle, its start and its end (the
/// port) in sight.
const int POPUP_MAX_CHARS = 60;

void restrictInput(QLineEdit *edit, const QString &pattern, int maxLength)
{
  if (edit == nullptr)
    return;
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
  edit->setMaxLength(maxLength);
}
}

OvQLoginInfoBox::OvQLoginInfoBox(OvQUserNameUserPrefs *userNamePrefs,
                                 OvQRobotServerUserPrefs *serverPrefs, QWidget *parent,
                                 const char *name, Qt::WindowFlags flags,
                                 Qt::Alignment labelAlignment, int rowMask, bool isSingleServer)
  : QWidget(parent, flags),
    myUserNamePrefs(userNamePrefs),
    myServerPrefs(serverPrefs),
    myUserNameCombo(nullptr),
    myPasswordEdit(nullptr),
    myVerifyPasswordEdit(nullptr),
    myServerCombo(nullptr),
    myConnectButton(nullptr),
    myIsConnectable(false),
    myIsSingleServer(isSingleServer)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  grid->setColumnStretch(1, 3);

  const QString namePattern = QStringLiteral("[\\w\\.]*");
  int row = 0;
  auto addLabel = [&](const QString &text) {
    QLabel *label = new QLabel(text, this);
    label->setAlignment(labelAlignment | Qt::AlignVCenter);
    label->adjustSize();
    grid->addWidget(label, row, 0);
  };

  if ((rowMask & ROW_USER_NAME) != 0)
  {
    addLabel(tr("User Name:"));
    myUserNameCombo = makeCombo("userNameCombo");
    restrictInput(myUserNameCombo->lineEdit(), namePattern, NAME_MAX_LENGTH);
    connect(myUserNameCombo, &QComboBox::editTextChanged, this, &OvQLoginInfoBox::handleTextChanged);
    connect(myUserNameCombo, &QComboBox::editTextChanged, this, &OvQLoginInfoBox::userNameChanged);
    grid->addWidget(myUserNameCombo, row, 1);
    ++row;
  }
  if ((rowMask & ROW_PASSWORD) != 0)
  {
    addLabel(tr("Password:"));
    myPasswordEdit = makePasswordEdit("passwordEdit");
    grid->addWidget(myPasswordEdit, row, 1);
    ++row;
  }
  if ((rowMask & ROW_VERIFY_PASSWORD) != 0)
  {
    addLabel(tr("Verify Password:"));
    myVerifyPasswordEdit = makePasswordEdit("verifyPasswordEdit");
    grid->addWidget(myVerifyPasswordEdit, row, 1);
    ++row;
  }
  if ((rowMask & ROW_SERVER) != 0)
  {
    addLabel(isSingleServer ? tr("Robot Server:") : tr("Robot Servers:"));
    myServerCombo = makeCombo("serverCombo");
    if (!isSingleServer)
      myServerCombo->setToolTip(tr("Separate multiple robots with commas"));
    restrictInput(myServerCombo->lineEdit(),
                  isSingleServer ? QStringLiteral("[\\w\\.\\-\\:]*") : QStringLiteral("[\\w\\.\\-\\:\\,\\s]*"),
                  isSingleServer ? SERVER_MAX_LENGTH : SERVER_LIST_MAX_LENGTH);
    connect(myServerCombo, &QComboBox::editTextChanged, this, &OvQLoginInfoBox::handleTextChanged);
    connect(myServerCombo, &QComboBox::editTextChanged, this, &OvQLoginInfoBox::serverNameChanged);
    grid->addWidget(myServerCombo, row, 1);
    ++row;
  }
  if ((rowMask & ROW_CONNECT) != 0)
  {
    grid->setRowMinimumHeight(row++, 10);
    myConnectButton = new OvQPushButton(tr("&Connect"), this, "connectButton");
    connect(myConnectButton, &QPushButton::clicked, this, &OvQLoginInfoBox::connectButtonClicked);
    myConnectButton->setEnabled(false);
    grid->addWidget(myConnectButton, row, 0, 1, 2, Qt::AlignHCenter);
    ++row;
  }
  grid->setRowStretch(row, 3);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

  if (userNamePrefs != nullptr)
    loadUserNamePrefs(userNamePrefs);
  if (serverPrefs != nullptr)
    loadServerPrefs(serverPrefs);
  updateGeometry();
  setInitialFocus();
}

OvQLoginInfoBox::~OvQLoginInfoBox() = default;

OvQComboBox *OvQLoginInfoBox::makeCombo(const char *name)
{
  OvQComboBox *combo = new OvQComboBox(true, this, name);
  combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The field is as wide whatever it holds: a list of servers, or a long
  // entry of a history, scrolls within it, where it would otherwise widen
  // the box and push it, and the dialog around it, out of place.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(COMBO_ROOM_CHARS);
  // Its entries have no icons: no room for one, across or down.
  combo->setIconSize(QSize(0, 0));
  // The drop-down of the history shows every entry, wider than the field
  // when an entry is, within reason: a longer entry (a list of servers) is
  // cut in its middle, so that entries differing only at their end (the
  // port of a server) can still be told apart.
  QAbstractItemView *view = combo->view();
  view->setTextElideMode(Qt::ElideMiddle);
  auto fitPopup = [view]() {
    const int wanted = view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width();
    const int most = view->fontMetrics().horizontalAdvance(QLatin1Char('x')) * POPUP_MAX_CHARS;
    view->setMinimumWidth(std::min(wanted, most));
  };
  QAbstractItemModel *model = combo->model();
  connect(model, &QAbstractItemModel::rowsInserted, combo, fitPopup);
  connect(model, &QAbstractItemModel::rowsRemoved, combo, fitPopup);
  connect(model, &QAbstractItemModel::modelReset, combo, fitPopup);
  connect(model, &QAbstractItemModel::dataChanged, combo, fitPopup);
  return combo;
}

OvQLineEdit *OvQLoginInfoBox::makePasswordEdit(const char *name)
{
  OvQLineEdit *edit = new OvQLineEdit(this, name);
  edit->setMinimumWidth(PASSWORD_MIN_WIDTH);
  edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Hidden whatever the preferences say about showing user details: a
  // password is never shown.
  edit->setEchoMode(QLineEdit::Password);
  restrictInput(edit, QStringLiteral("[\\w\\.]*"), NAME_MAX_LENGTH);
  connect(edit, &QLineEdit::returnPressed, this, &OvQLoginInfoBox::connectButtonClicked);
  return edit;
}

QString OvQLoginInfoBox::getUserName() const
{
  return myUserNameCombo != nullptr ? myUserNameCombo->currentText() : QString();
}

QString OvQLoginInfoBox::getPassword() const
{
  return myPasswordEdit != nullptr ? myPasswordEdit->text() : QString();
}

int OvQLoginInfoBox::getServerCount() const
{
  if (myIsSingleServer)
    return 1;
  return serverList().count();
}

QString OvQLoginInfoBox::getServerHost(int index) const
{
  if (myIsSingleServer)
    return OvQRobotServerInfo::parseHost(getServerText());
  const QStringList &servers = serverList();
  if (index < 0 || index >= servers.count())
    return QString();
  return OvQRobotServerInfo::parseHost(servers.at(index));
}

int OvQLoginInfoBox::getServerPort(int index) const
{
  if (myIsSingleServer)
    return OvQRobotServerInfo::parsePort(getServerText());
  const QStringList &servers = serverList();
  if (index < 0 || index >= servers.count())
    return OvQRobotServerInfo::DEFAULT_PORT;
  return OvQRobotServerInfo::parsePort(servers.at(index));
}

const QStringList &OvQLoginInfoBox::serverList() const
{
  const QString text = getServerText();
  if (text != myParsedServerText)
  {
    myParsedServerText = text;
    myParsedServers = OvQRobotServerInfo::parseServerList(text);
  }
  return myParsedServers;
}

QString OvQLoginInfoBox::getServerText() const
{
  return myServerCombo != nullptr ? myServerCombo->currentText() : QString();
}

bool OvQLoginInfoBox::isPasswordVerified() const
{
  if (myPasswordEdit == nullptr || myVerifyPasswordEdit == nullptr)
    return false;
  const QString password = myPasswordEdit->text();
  return !password.isEmpty() && password == myVerifyPasswordEdit->text();
}

bool OvQLoginInfoBox::isConnectable() const
{
  return myIsConnectable;
}

void OvQLoginInfoBox::loadUserNamePrefs(OvQUserNameUserPrefs *prefs)
{
  if (prefs == nullptr || myUserNameCombo == nullptr)
    return;
  myUserNameCombo->clear();
  myUserNameCombo->addItem(prefs->getCurrent());
  const QStringList history = prefs->getHistory();
  for (auto entry = history.crbegin(); entry != history.crend(); ++entry)
  {
    if (!entry->isEmpty())
      myUserNameCombo->addItem(*entry);
  }
  myUserNameCombo->setCurrentIndex(0);
  adjustComboWidth(myUserNameCombo);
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
  adjustComboWidth(myServerCombo);
  // The field shows the text from its start: a list's first servers.
  if (QLineEdit *edit = myServerCombo->lineEdit())
    edit->setCursorPosition(0);
}

void OvQLoginInfoBox::loadSingleServers(OvQRobotServerUserPrefs *prefs)
{
  if (prefs == nullptr || myServerCombo == nullptr)
    return;
  QStringList servers;
  for (const QString &entry : QStringList{prefs->getCurrent()} + prefs->getHistory())
  {
    for (const QString &server : OvQRobotServerInfo::parseServerList(entry))
    {
      if (!server.isEmpty() && !servers.contains(server))
        servers << server;
    }
  }
  myServerCombo->clear();
  myServerCombo->addItems(servers);
  myServerCombo->setCurrentIndex(myServerCombo->count() > 0 ? 0 : -1);
  adjustComboWidth(myServerCombo);
  // The field shows the text from its start: a list's first servers.
  if (QLineEdit *edit = myServerCombo->lineEdit())
    edit->setCursorPosition(0);
}

void OvQLoginInfoBox::setSelectedRobotServer(const QString &text)
{
  if (myServerCombo != nullptr)
    myServerCombo->setEditText(text);
}

void OvQLoginInfoBox::setInitialFocus()
{
  if (myUserNameCombo != nullptr)
  {
    if (myUserNameCombo->count() > 0 && !myUserNameCombo->itemText(0).isEmpty() && myPasswordEdit != nullptr)
      myPasswordEdit->setFocus();
    else
      myUserNameCombo->setFocus();
  }
  else if (myServerCombo != nullptr)
  {
    myServerCombo->setFocus();
  }
}

void OvQLoginInfoBox::handleTextChanged(const QString &)
{
  if (myServerCombo == nullptr)
  {
    setConnectable(true);
    return;
  }
  const QString text = myServerCombo->currentText();
  setConnectable(!text.isEmpty() && (!myIsSingleServer || !text.contains(QLatin1Char(','))));
}

void OvQLoginInfoBox::clear()
{
  if (myUserNameCombo != nullptr)
    myUserNameCombo->clear();
  clearPassword();
  if (myServerCombo != nullptr)
    myServerCombo->clear();
  setConnectable(false);
}

void OvQLoginInfoBox::clearPassword()
{
  if (myPasswordEdit != nullptr)
    myPasswordEdit->clear();
  if (myVerifyPasswordEdit != nullptr)
    myVerifyPasswordEdit->clear();
}

void OvQLoginInfoBox::adjustComboWidth(QWidget *widget)
{
  if (widget == nullptr)
    return;
  widget->adjustSize();
  if (widget->minimumWidth() <= 0)
  {
    if (widget->width() >= COMBO_WIDE)
    {
      // The server field keeps the room it is made with for a server.
      if (widget != myServerCombo)
        widget->setMaximumWidth(COMBO_MAX_WIDTH);
    }
    else
      widget->setMinimumWidth((myServerCombo != nullptr ? myServerCombo->width() : widget->width()) +
                              COMBO_EXTRA_WIDTH);
    widget->adjustSize();
  }
  // Sized to its contents, the field of a box already laid out would keep
  // that size where the grid gives it more room, and shrink with every
  // reload (a Cancel, a second showing): the grid places it again.
  widget->updateGeometry();
}

void OvQLoginInfoBox::setConnectable(bool isConnectable)
{
  if (isConnectable == myIsConnectable)
    return;
  myIsConnectable = isConnectable;
  if (myConnectButton != nullptr)
    myConnectButton->setEnabled(isConnectable);
  emit connectableChanged(isConnectable);
}
