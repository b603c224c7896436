/*
 * Drives the login box through its public accessors and simulated key presses, and checks what it
 * shows, parses, signals and logs. Tests build a shown box with makeBox, choosing its rows by a
 * bit mask and choosing between one server and several, then type into the combo line edits and
 * password fields or fill them from user-name and server preference objects. Those preference
 * objects are filled through setCurrent, where the last call gives the current entry and the
 * earlier ones the history. Signal spies and a message capture have to exist before the action
 * they watch, so their place in a test matters.
 */
#include "OvQComboBox.h"
#include "OvQLineEdit.h"
#include "OvQLoginInfoBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"

#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Box = OvQLoginInfoBox;
// The verify-password row is left out, so a test that needs it adds ROW_VERIFY_PASSWORD or passes
// 31, which turns on all five rows.
constexpr int LOGIN_ROWS = Box::ROW_USER_NAME | Box::ROW_PASSWORD | Box::ROW_SERVER | Box::ROW_CONNECT;

// Returns a box that has already been shown, so sizes and focus can be read at once. Either
// preference pointer may be null, which leaves that combo without a history. Tests that pass
// preferences declare them before the box, so they are still alive when the box is destroyed.
std::unique_ptr<Box> makeBox(int rows, bool isSingleServer, OvQUserNameUserPrefs *userNames = nullptr,
                             OvQRobotServerUserPrefs *servers = nullptr)
{
  auto box = std::make_unique<Box>(userNames, servers, nullptr, "loginInfoBox", Qt::WindowFlags(),
                                   Qt::AlignRight, rows, isSingleServer);
  box->show();
  return box;
}

QStringList itemsOf(OvQComboBox *combo)
{
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  return items;
}

// The search goes through all descendants, so an extra label anywhere in the box would change the
// result, and comparing whole lists also pins the order of the rows.
QStringList labelsOf(QWidget *box)
{
  QStringList labels;
  for (QLabel *label : box->findChildren<QLabel *>())
    labels << label->text();
  return labels;
}

} // namespace

TEST(LoginInfoBoxTest, TheRowMaskChoosesTheRowsAndTheServerLabelFollowsTheServerCount)
{
  std::unique_ptr<Box> all = makeBox(31, false);
  // The connect row adds no label, which is why five rows give four texts.
  EXPECT_EQ(labelsOf(all.get()),
            QStringList({"User Name:", "Password:", "Verify Password:", "Robot Servers:"}));
  EXPECT_NE(all->userNameCombo(), nullptr);
  EXPECT_NE(all->passwordEdit(), nullptr);
  EXPECT_NE(all->verifyPasswordEdit(), nullptr);
  EXPECT_EQ(all->serverCombo()->toolTip(), QStringLiteral("Separate multiple robots with commas"));
  ASSERT_NE(all->connectButton(), nullptr);
  EXPECT_EQ(all->connectButton()->text(), QStringLiteral("&Connect"));

  std::unique_ptr<Box> serverOnly = makeBox(Box::ROW_SERVER, true);
  EXPECT_EQ(labelsOf(serverOnly.get()), QStringList({"Robot Server:"}));
  EXPECT_TRUE(serverOnly->serverCombo()->toolTip().isEmpty());
  // The accessor of a row left out of the mask gives a null pointer, so callers must check it
  // before use.
  EXPECT_EQ(serverOnly->userNameCombo(), nullptr);
  EXPECT_EQ(serverOnly->passwordEdit(), nullptr);
  EXPECT_EQ(serverOnly->connectButton(), nullptr);
  // Null rather than merely empty: a missing row can be told from a field the user left blank.
  EXPECT_TRUE(serverOnly->getUserName().isNull());
  EXPECT_TRUE(serverOnly->getPassword().isNull());
}

TEST(LoginInfoBoxTest, SeveralServersAreParsedIntoHostsAndPortsByIndex)
{
  std::unique_ptr<Box> box = makeBox(Box::ROW_SERVER, false);
  box->setSelectedRobotServer(QStringLiteral("alpha, beta:7000"));
  EXPECT_EQ(box->getServerCount(), 2);
  EXPECT_EQ(box->getServerHost(0), QStringLiteral("alpha"));
  // "alpha" names no port, so 7272 is filled in; "beta:7000" below keeps its own.
  EXPECT_EQ(box->getServerPort(0), 7272);
  EXPECT_EQ(box->getServerHost(1), QStringLiteral("beta"));
  EXPECT_EQ(box->getServerPort(1), 7000);
  // An index past the end, or a negative one, gives a null host, while the port still falls back
  // to 7272. The host is therefore what tells a caller that the index was out of range.
  EXPECT_TRUE(box->getServerHost(2).isNull());
  EXPECT_EQ(box->getServerPort(2), 7272);
  EXPECT_TRUE(box->getServerHost(-1).isNull());

  // What the operator types next is what is read.
  QTest::keyClicks(box->serverCombo()->lineEdit(), QStringLiteral(",gamma:7001"));
  // The field now reads "alpha, beta:7000,gamma:7001". The count follows the edited text without
  // another call to the setter, and a comma separates with or without a space after it.
  EXPECT_EQ(box->getServerCount(), 3);
  EXPECT_EQ(box->getServerHost(2), QStringLiteral("gamma"));
  EXPECT_EQ(box->getServerPort(2), 7001);
  // Setting the servers replaces the whole text instead of adding to it, so the count drops from
  // three to one.
  box->setSelectedRobotServer(QStringLiteral("delta"));
  EXPECT_EQ(box->getServerCount(), 1);
  EXPECT_EQ(box->getServerHost(0), QStringLiteral("delta"));
}

TEST(LoginInfoBoxTest, OneServerGivesItsHostAndPortWhateverTheIndex)
{
  std::unique_ptr<Box> box = makeBox(Box::ROW_SERVER, true);
  box->setSelectedRobotServer(QStringLiteral("gamma:8000"));
  EXPECT_EQ(box->getServerCount(), 1);
  // With a single server the index is ignored, so even -1, which gives a null host in the list
  // form, returns the one server here.
  for (int index : {0, 1, 5, -1})
  {
    EXPECT_EQ(box->getServerHost(index), QStringLiteral("gamma")) << index;
    EXPECT_EQ(box->getServerPort(index), 8000) << index;
  }
}

TEST(LoginInfoBoxTest, ConnectIsEnabledExactlyWhileTheServerTextIsNotEmpty)
{
  std::unique_ptr<Box> box = makeBox(LOGIN_ROWS, true);
  QSignalSpy connectable(box.get(), &Box::connectableChanged);
  QSignalSpy serverNames(box.get(), &Box::serverNameChanged);
  QSignalSpy userNames(box.get(), &Box::userNameChanged);
  EXPECT_FALSE(box->isConnectable());
  EXPECT_FALSE(box->connectButton()->isEnabled());

  // The user name plays no part.
  QTest::keyClicks(box->userNameCombo()->lineEdit(), QStringLiteral("ann"));
  EXPECT_FALSE(box->connectButton()->isEnabled());
  // One signal for each key typed: "a", "an", "ann".
  EXPECT_EQ(userNames.count(), 3);
  EXPECT_EQ(userNames.last().at(0).toString(), QStringLiteral("ann"));

  QTest::keyClicks(box->serverCombo()->lineEdit(), QStringLiteral("r"));
  EXPECT_TRUE(box->isConnectable());
  EXPECT_TRUE(box->connectButton()->isEnabled());
  // A second character changes the name but not whether connecting is possible, so
  // serverNameChanged fires here and connectableChanged does not.
  QTest::keyClicks(box->serverCombo()->lineEdit(), QStringLiteral("2"));
  EXPECT_EQ(serverNames.last().at(0).toString(), QStringLiteral("r2"));

  box->setSelectedRobotServer(QString());
  EXPECT_FALSE(box->isConnectable());
  EXPECT_FALSE(box->connectButton()->isEnabled());
  // The two signals are empty to "r" and "r2" back to empty. The assertion must stop the test on a
  // smaller count, because the lines below index both entries.
  ASSERT_EQ(connectable.count(), 2);
  EXPECT_TRUE(connectable.at(0).at(0).toBool());
  EXPECT_FALSE(connectable.at(1).at(0).toBool());
}

TEST(LoginInfoBoxTest, TheConnectButtonAndReturnInAPasswordFieldAskToConnect)
{
  std::unique_ptr<Box> box = makeBox(LOGIN_ROWS | Box::ROW_VERIFY_PASSWORD, true);
  QSignalSpy clicked(box.get(), &Box::connectButtonClicked);
  // Needed before the click: the button is disabled while the server text is empty, and clicking a
  // disabled button emits nothing.
  box->setSelectedRobotServer(QStringLiteral("r2"));
  box->connectButton()->click();
  QTest::keyClick(box->passwordEdit(), Qt::Key_Return);
  QTest::keyClick(box->verifyPasswordEdit(), Qt::Key_Return);
  // One from the button and one from Return in each of the two password fields; all three arrive
  // through the same signal.
  EXPECT_EQ(clicked.count(), 3);
}

TEST(LoginInfoBoxTest, TheHistoriesFillTheCombosAndAKnownUserNameSendsTheFocusToThePassword)
{
  OvQUserNameUserPrefs userNames(false);
  for (const char *name : {"ann", "bob", "cy"})
    userNames.setCurrent(QString::fromLatin1(name));
  OvQRobotServerUserPrefs servers(false);
  for (const char *server : {"s1", "s2:7000", "s3"})
    servers.setCurrent(QString::fromLatin1(server));

  std::unique_ptr<Box> box = makeBox(LOGIN_ROWS, true, &userNames, &servers);
  // The current user, then the history from its oldest entry; the current
  // server, then the history from its newest.
  EXPECT_EQ(itemsOf(box->userNameCombo()), QStringList({"cy", "ann", "bob"}));
  EXPECT_EQ(itemsOf(box->serverCombo()), QStringList({"s3", "s2:7000", "s1"}));
  EXPECT_EQ(box->getUserName(), QStringLiteral("cy"));
  EXPECT_EQ(box->getServerText(), QStringLiteral("s3"));
  EXPECT_TRUE(box->isConnectable());
  // Asks which child of the box last took the focus, which holds even if the window system has not
  // activated the window.
  EXPECT_EQ(box->focusWidget(), box->passwordEdit());

  // No saved user name: the user name is asked first.
  OvQUserNameUserPrefs noUser(false);
  std::unique_ptr<Box> fresh = makeBox(LOGIN_ROWS, true, &noUser, &servers);
  // A missing user name still gives one blank entry, not an empty combo; only clear() below brings
  // the count to zero.
  EXPECT_EQ(itemsOf(fresh->userNameCombo()), QStringList({""}));
  EXPECT_EQ(fresh->focusWidget(), fresh->userNameCombo());

  fresh->clear();
  EXPECT_EQ(fresh->userNameCombo()->count(), 0);
  EXPECT_EQ(fresh->serverCombo()->count(), 0);
  EXPECT_FALSE(fresh->isConnectable());
}

TEST(LoginInfoBoxTest, PasswordsAreVerifiedOnlyWhenBothExistAndMatchAndAreNotEmpty)
{
  struct Case
  {
    const char *password;
    const char *verify;
    bool isVerified;
  };
  // Two empty fields match yet do not count as verified, and the comparison is case-sensitive, as
  // "secret" against "secreT" shows.
  const Case cases[] = {{"", "", false}, {"secret", "secret", true}, {"secret", "secreT", false},
                        {"secret", "", false}};
  std::unique_ptr<Box> box = makeBox(Box::ROW_PASSWORD | Box::ROW_VERIFY_PASSWORD, true);
  for (const Case &c : cases)
  {
    // The box is shared by all cases and typing adds to what is there, so without this the third
    // case would type onto the "secret" left by the second.
    box->clearPassword();
    QTest::keyClicks(box->passwordEdit(), QString::fromLatin1(c.password));
    QTest::keyClicks(box->verifyPasswordEdit(), QString::fromLatin1(c.verify));
    EXPECT_EQ(box->isPasswordVerified(), c.isVerified) << c.password << "/" << c.verify;
  }
  box->clearPassword();
  EXPECT_TRUE(box->getPassword().isEmpty());
  EXPECT_TRUE(box->verifyPasswordEdit()->text().isEmpty());

  std::unique_ptr<Box> single = makeBox(Box::ROW_PASSWORD, true);
  QTest::keyClicks(single->passwordEdit(), QStringLiteral("secret"));
  // Without a verify row there is nothing to compare with, so even a filled password stays
  // unverified.
  EXPECT_FALSE(single->isPasswordVerified());
}

TEST(LoginInfoBoxTest, TheValidatorsRefuseWhatTheFieldsMayNotHold)
{
  struct Case
  {
    int rows;
    bool isSingleServer;
    const char *typed;
    const char *kept;
  };
  // Refused characters are dropped one by one while the keys after them still go in: "ann e.b-x"
  // loses the space and the hyphen and ends as "anne.bx". The comma and the space are accepted
  // only where several servers are allowed, as the last two rows show.
  const Case cases[] = {
    {Box::ROW_USER_NAME, true, "ann e.b-x", "anne.bx"},
    {Box::ROW_PASSWORD, true, "pa ss.w:d", "pass.wd"},
    {Box::ROW_SERVER, true, "host one:7000", "hostone:7000"},
    {Box::ROW_SERVER, true, "a,b", "ab"},
    {Box::ROW_SERVER, false, "a-1:7000, b.c", "a-1:7000, b.c"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.typed);
    std::unique_ptr<Box> box = makeBox(c.rows, c.isSingleServer);
    // The mask is compared for equality, so each case must name exactly one row; a combined mask
    // would fall through to the server field.
    QLineEdit *edit = c.rows == Box::ROW_USER_NAME  ? box->userNameCombo()->lineEdit()
                      : c.rows == Box::ROW_PASSWORD ? static_cast<QLineEdit *>(box->passwordEdit())
                                                    : box->serverCombo()->lineEdit();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit->text(), QLatin1String(c.kept));
  }

  std::unique_ptr<Box> names = makeBox(Box::ROW_USER_NAME | Box::ROW_PASSWORD, true);
  QTest::keyClicks(names->userNameCombo()->lineEdit(), QString(40, QLatin1Char('u')));
  QTest::keyClicks(names->passwordEdit(), QString(40, QLatin1Char('p')));
  // Forty keys are typed into each field, and the last ten are refused.
  EXPECT_EQ(names->getUserName().size(), 30);
  EXPECT_EQ(names->getPassword().size(), 30);
}

TEST(LoginInfoBoxTest, AListOfServersHoldsAThousandWhileOneServerIsCutAt255Characters)
{
  QStringList fleet;
  // Each entry is distinct, so a shifted index would show. For i = 999 the address is 999 / 250 =
  // 3 and 999 % 250 = 249, and the port is 7272 + 999 = 8271, the values expected below.
  for (int i = 0; i < 1000; ++i)
    fleet << QStringLiteral("192.168.%1.%2:%3").arg(i / 250).arg(i % 250).arg(7272 + i);
  const QString fleetText = fleet.join(QStringLiteral(", "));

  std::unique_ptr<Box> several = makeBox(LOGIN_ROWS, false);
  several->setSelectedRobotServer(fleetText);
  // The shortest entry has 16 characters, so with the separators the text is at least 17,998 long,
  // far beyond the 255 allowed for one server.
  EXPECT_EQ(several->getServerText(), fleetText);
  EXPECT_EQ(several->getServerCount(), 1000);
  EXPECT_EQ(several->getServerHost(999), QStringLiteral("192.168.3.249"));
  EXPECT_EQ(several->getServerPort(999), 8271);

  std::unique_ptr<Box> one = makeBox(LOGIN_ROWS, true);
  // The limit applies to text set by code as well as to typed text: 300 characters go in and 255
  // remain.
  one->setSelectedRobotServer(QString(300, QLatin1Char('h')));
  EXPECT_EQ(one->getServerText().size(), 255);
}

TEST(LoginInfoBoxTest, ItsSizeIsTheSameWhateverItsFieldsHold)
{
  QStringList fleet;
  // Gives robot-server-01 with port 7272 up to robot-server-10 with port 7281; the zero padding
  // keeps all entries equally long.
  for (int i = 1; i <= 10; ++i)
    fleet << QStringLiteral("robot-server-%1.fleet.example:%2").arg(i, 2, 10, QLatin1Char('0')).arg(7271 + i);
  const QString threeServers = fleet.mid(0, 3).join(QLatin1Char(','));
  const QString tenServers = fleet.join(QLatin1Char(','));

  // A long user name and a long list of servers in the histories, the
  // longest list the current entry.
  OvQUserNameUserPrefs noUsers(false);
  OvQRobotServerUserPrefs noServers(false);
  OvQUserNameUserPrefs users(false);
  users.setCurrent(QString(30, QLatin1Char('W')));
  users.setCurrent(QStringLiteral("oper"));
  OvQRobotServerUserPrefs servers(false);
  servers.setCurrent(threeServers);
  servers.setCurrent(tenServers);

  const struct
  {
    const char *name;
    int rows;
    bool isSingleServer;
    bool isFilledLater;  // the histories loaded after construction
  } forms[] = {
      {"start-up fields", LOGIN_ROWS, false, false},
      {"login fields", Box::ROW_USER_NAME | Box::ROW_PASSWORD | Box::ROW_SERVER, true, false},
      {"a server field filled later", Box::ROW_SERVER, true, true},
  };
  for (const auto &form : forms)
  {
    SCOPED_TRACE(form.name);
    // Builds the same form by either route. On the later route the box is already shown when its
    // histories arrive, so a resize caused by loading would be caught as well.
    auto make = [&form](OvQUserNameUserPrefs *userNames, OvQRobotServerUserPrefs *serverNames) {
      if (!form.isFilledLater)
        return makeBox(form.rows, form.isSingleServer, userNames, serverNames);
      std::unique_ptr<Box> box = makeBox(form.rows, form.isSingleServer);
      // The form filled later has no user-name row, so this call also requires that loading names
      // into a box without that combo does no harm.
      box->loadUserNamePrefs(userNames);
      box->loadServerPrefs(serverNames);
      return box;
    };
    // Each box is shown, as a combo box sizes itself anew when first shown.
    std::unique_ptr<Box> empty = make(&noUsers, &noServers);
    std::unique_ptr<Box> full = make(&users, &servers);
    // Makes sure the long list really reached the combo; otherwise two equally empty boxes would
    // compare equal and prove nothing.
    ASSERT_EQ(full->serverCombo()->itemText(0), tenServers);
    EXPECT_EQ(full->sizeHint(), empty->sizeHint());
    EXPECT_EQ(full->minimumSizeHint(), empty->minimumSizeHint());
    EXPECT_EQ(full->serverCombo()->sizeHint(), empty->serverCombo()->sizeHint());
  }
}

TEST(LoginInfoBoxTest, TheHistorysDropDownShowsEveryEntryWholeThoughTheFieldIsNarrower)
{
  OvQUserNameUserPrefs users(false);
  users.setCurrent(QString(30, QLatin1Char('W')));
  OvQRobotServerUserPrefs servers(false);
  // The two entries differ only in their last digit, so an entry cut at its end could not be told
  // from the other.
  servers.setCurrent(QStringLiteral("robot-server-17.north-wing.fleet.example:7272"));
  servers.setCurrent(QStringLiteral("robot-server-17.north-wing.fleet.example:7276"));

  for (bool isFilledLater : {false, true})
  {
    SCOPED_TRACE(isFilledLater ? "histories loaded later" : "histories at construction");
    std::unique_ptr<Box> box;
    if (isFilledLater)
    {
      box = makeBox(Box::ROW_USER_NAME | Box::ROW_PASSWORD | Box::ROW_SERVER, true);
      box->loadUserNamePrefs(&users);
      box->loadServerPrefs(&servers);
    }
    else
    {
      box = makeBox(Box::ROW_USER_NAME | Box::ROW_PASSWORD | Box::ROW_SERVER, true, &users, &servers);
    }
    box->show();
    for (OvQComboBox *combo : {box->userNameCombo(), box->serverCombo()})
    {
      SCOPED_TRACE(combo->objectName().toStdString());
      QAbstractItemView *view = combo->view();
      const int longest = view->sizeHintForColumn(0);
      // A precondition of the check below: if the field were already wide enough, a drop-down of
      // the field's width would pass without having widened.
      ASSERT_GT(longest, combo->width());  // the field itself scrolls
      combo->showPopup();
      // The viewport is measured, not the view, because the frame and a scroll bar take width that
      // the text cannot use.
      EXPECT_GE(view->viewport()->width(), longest);
      combo->hidePopup();
    }
  }
}

// A history of ten lists of ten servers: the field shows the list's start,
// and the drop-down stays near the field, on the
// screen, each list cut in its middle so that its end still shows.
TEST(LoginInfoBoxTest, AListOfServersShowsFromItsStartAndItsDropDownStaysNearTheField)
{
  OvQRobotServerUserPrefs servers(false);
  // The lists differ only in port, from 7200 to 7209. The last one set is current, hence the 7209
  // expected at the start of the field. Each list is 349 characters long: ten entries of 34 and
  // nine commas.
  for (int list = 0; list < 10; ++list)
  {
    QStringList fleet;
    for (int i = 1; i <= 10; ++i)
      fleet << QStringLiteral("robot-server-%1.fleet.example:%2").arg(i, 2, 10, QLatin1Char('0')).arg(7200 + list);
    servers.setCurrent(fleet.join(QLatin1Char(',')));
  }
  std::unique_ptr<Box> box = makeBox(LOGIN_ROWS, false, nullptr, &servers);
  box->show();
  // The popup is placed relative to the window, so its geometry is read only after the window is
  // really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  OvQComboBox *combo = box->serverCombo();
  QLineEdit *field = combo->lineEdit();
  ASSERT_TRUE(field->text().startsWith(QStringLiteral("robot-server-01.fleet.example:7209,")));
  // A line edit leaves its cursor at the end of newly set text and scrolls there, so position 0 is
  // what keeps the first server in sight.
  EXPECT_EQ(field->cursorPosition(), 0);

  combo->showPopup();
  // The view sits inside the combo's popup container, and it is that top-level window whose
  // geometry counts.
  QWidget *popup = combo->view()->window();
  ASSERT_TRUE(popup->isVisible());
  const QRect screen = combo->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(popup->geometry()));
  // Sixty characters at most, the view's frame and margins aside.
  EXPECT_LE(popup->width(), combo->view()->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('x'))) + 40);
  EXPECT_EQ(combo->view()->textElideMode(), Qt::ElideMiddle);
  combo->hidePopup();
}

TEST(LoginInfoBoxTest, ThePasswordIsHiddenAndNeverLoggedEvenWhenUserDetailsAreToBeShown)
{
  OvQRobotServerUserPrefs servers(false);
  // Turns on the preference that would show and log the password; the box is expected to keep it
  // hidden all the same.
  servers.setShowAndLogPassword(true);
  ASSERT_TRUE(servers.isShowAndLogPassword());
  // Installed before the box is built, so messages from its construction are counted along with
  // those from typing, connecting and clearing.
  QtMessageCapture capture;
  std::unique_ptr<Box> box = makeBox(31, true, nullptr, &servers);
  EXPECT_EQ(box->passwordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(box->verifyPasswordEdit()->echoMode(), QLineEdit::Password);

  QTest::keyClicks(box->userNameCombo()->lineEdit(), QStringLiteral("ann"));
  QTest::keyClicks(box->passwordEdit(), QStringLiteral("s3cretWord"));
  QTest::keyClicks(box->verifyPasswordEdit(), QStringLiteral("s3cretWord"));
  QTest::keyClicks(box->serverCombo()->lineEdit(), QStringLiteral("r2"));
  QTest::keyClick(box->passwordEdit(), Qt::Key_Return);
  // Proves the word really reached the field; without this, finding no trace of it in the messages
  // would mean little.
  EXPECT_EQ(box->getPassword(), QStringLiteral("s3cretWord"));
  EXPECT_TRUE(box->isPasswordVerified());
  box->clear();
  EXPECT_EQ(capture.count(QStringLiteral("s3cretWord")), 0) << capture.messages().join("\n").toStdString();
}
