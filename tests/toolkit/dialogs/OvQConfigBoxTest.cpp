/*
 * Runs the configuration box on a live client connection to a loopback server and checks what it
 * lists, filters, reports and writes back. LoopbackConfig starts the server, then the client's
 * thread, then the configuration data, and waits until the first download has settled; only then
 * does a test hand the data to a box. The box gets that data as a raw pointer, so it has to be
 * destroyed before the LoopbackConfig it was filled from. Helpers read the list, table and combo
 * back as string lists, and saveRefusedWith drives the failure path by saving on the data
 * directly.
 */
#include "OvQArgTable.h"
#include "OvQClientConfigData.h"
#include "OvQConfigBox.h"
#include "OvQConfigUserPrefs.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxSection.h"
#include "OvQMessageBox.h"
#include "OvQScrollLabel.h"

#include "OvClientBase.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"

#include "ConfigEditorTestSupport.h"
#include "ConfigServingRobotServer.h"
#include "LayoutFaults.h"
#include "LoopbackClientRun.h"
#include "MessageBoxAnswers.h"
#include "QtWaitFor.h"
#include "TestIconFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRecursiveMutex>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using namespace ConfigEditorTest;

namespace
{
constexpr int ROBOT_ID = 74;

/// A robot server on loopback that serves the sections, a client with its
/// own loop thread, and the configuration data made on that client,
/// initialized.
struct LoopbackConfig
{
  // The order of these members matters: run is built from client, so client has to be constructed
  // first.
  ConfigServingRobotServer server;
  OvClientBase client;
  LoopbackClientRun run{client};
  std::unique_ptr<OvQClientConfigData> data;

  // Without this body the members would go in reverse order, data first, while the client's thread
  // could still be calling the packet handlers the data left with it.
  ~LoopbackConfig()
  {
    run.stop();
    server.stop();
    // The handler keeps its packet handlers with the client: the data goes
    // once the connection is down.
    data.reset();
  }

  bool start(const std::vector<Section> &sections, bool withDefaults = true)
  {
    // The sections have to be in place before the server starts, because the data asks for them as
    // soon as it is initialized.
    server.serveConfig(sections, withDefaults);
    if (!server.start() || !run.start(server.port()))
      return false;
    data = std::make_unique<OvQClientConfigData>(ROBOT_ID, &client);
    data->startInit();
    // Initialized, and the first download's change notices delivered.
    return processEventsUntil(
      [this] {
        // Being initialized is not enough. A change notice still under way could arrive after the
        // test has filled its box and look like a change made during the test.
        return data->isInitialized() && !data->isConfigModified(OvQConfigData::USER_CONFIG) &&
               !data->isConfigModified(OvQConfigData::SERVER_CONFIG);
      },
      WAIT_MS);
  }
};

/// Sections of every kind the box meets: two groups of lowest priority, a
/// section of separators only, one the central server edits, and one
/// parameter at Advanced.
std::vector<Section> robotSections()
{
  // The third argument of intParam is the priority. Alpha holds 0 and 2, so its lowest is 0 and it
  // groups with beta; Motion and Zeta have nothing below 1 and form the second group. The sections
  // are served unsorted, so the sorted names the tests expect cannot come from the serving order.
  return {
    {"beta", "", {intParam("Speed", 5, 0, "top speed")}},
    {"Zeta", "", {intParam("Range", 7, 1, "range in mm")}},
    {"Alpha", "", {intParam("Port", 7272, 0), intParam("Debug", 1, 2)}},
    {"Motion", "", {intParam("Accel", 300, 1), ConfigServingRobotServer::separatorParam(), intParam("Decel", 400, 1)}},
    {"Empty", "", {ConfigServingRobotServer::separatorParam()}},
    {"Fleet", "CENTRAL_SECTION", {intParam("Size", 3, 0)}},
  };
}

/// The comment of beta, the only one with markup in it.
const char *const BETA_COMMENT = "The <b>fast</b> & safe part";

// Gives the names in row order of what the filter lets through, whereas getSectionNames also
// returns sections that are not listed at the moment.
QStringList listedSections(OvQConfigBox &box)
{
  QStringList names;
  for (int row = 0; row < box.sectionListBox()->count(); ++row)
    names << static_cast<OvQListBoxSection *>(box.sectionListBox()->item(row))->getSectionName();
  return names;
}

QStringList shownParameters(OvQConfigBox &box)
{
  QStringList names;
  OvQArgTable *table = box.table();
  for (int row = 0; row < table->rowCount(); ++row)
  {
    // Rows that are not to be shown stay in the table and are merely hidden, so an index in the
    // returned list is not a table row.
    if (!table->isRowHidden(row))
      names << table->rowText(row);
  }
  return names;
}

QStringList comboTexts(QComboBox *combo)
{
  QStringList texts;
  for (int index = 0; index < combo->count(); ++index)
    texts << combo->itemText(index);
  return texts;
}

class ConfigBoxTest : public ::testing::Test
{
protected:
  ConfigBoxTest() : prefs(QStringLiteral("/ConfigBoxTest"), false) { addPriorityIcons(icons); }

  // The box points at the preferences and at the robot's data, so it goes while both still exist.
  void TearDown() override { box.reset(); }

  /// Serves the sections and fills a box from them.
  void fill(const std::vector<Section> &sections = robotSections())
  {
    // The comment is set before the start so that the first download already brings it along.
    robot.server.setComment("beta", BETA_COMMENT);
    // A fatal assertion leaves only this helper, not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(robot.start(sections));
    box = std::make_unique<OvQConfigBox>(&prefs);
    box->setConfigData(robot.data.get());
    // An empty box is accepted only if the caller served no sections at all.
    ASSERT_FALSE(box->sectionItems().isEmpty() && !sections.empty());
  }

  /// Sends the user copy as it is; the server answers with its text.
  void saveRefusedWith(const std::string &errorText)
  {
    // The spy is connected before the save so that the failure cannot be missed. It is new on each
    // call and counts from 0, which lets a test call this repeatedly and still wait for exactly
    // one failure.
    QSignalSpy failures(robot.data.get(), &OvQConfigData::saveFailure);
    robot.server.refuseSaves(errorText);
    // Saving on the data itself needs no edit in the table, so the refusal can be checked on its
    // own.
    ASSERT_TRUE(robot.data->save());
    ASSERT_TRUE(processEventsUntil([&] { return failures.count() == 1; }, WAIT_MS));
  }

  // The error box may not exist; null then reads as an empty text, which fails a comparison
  // instead of crashing the test.
  QString errorText() const { return box->errorBox() != nullptr ? box->errorBox()->text() : QString(); }

  TestIconFolders icons;
  OvQConfigUserPrefs prefs;
  LoopbackConfig robot;
  std::unique_ptr<OvQConfigBox> box;
};

TEST_F(ConfigBoxTest, SectionsAreListedByLowestPriorityThenNameAndOnlyWithinTheFilter)
{
  ASSERT_NO_FATAL_FAILURE(fill());
  // Upper case before lower case; the separators-only section and the
  // central server's section get no item.
  EXPECT_EQ(box->getSectionNames(), QStringList({"Alpha", "beta", "Motion", "Zeta"}));
  EXPECT_EQ(box->getGroupStartSectionNames(), QStringList({"Alpha", "Motion"}));
  EXPECT_EQ(box->getPriority(), 0);
  EXPECT_EQ(listedSections(*box), QStringList({"Alpha", "beta"}));
  EXPECT_EQ(box->getSectionName(), QStringLiteral("Alpha"));
  EXPECT_EQ(box->sectionListBox()->currentRow(), 0);
  // Debug has priority 2, above the filter's 0, so only Port is left of Alpha's two parameters.
  EXPECT_EQ(shownParameters(*box), QStringList{QStringLiteral("Port")});
  // The highest parameter priority is Advanced: three levels.
  EXPECT_EQ(comboTexts(box->priorityCombo()), QStringList({"Basic", "Intermediate", "Advanced"}));

  // Qt emits QComboBox::activated for the user's choice only, not for setCurrentIndex, so the
  // handler is called by hand after it.
  box->priorityCombo()->setCurrentIndex(1);
  box->handlePriorityActivated(1);
  EXPECT_EQ(box->getPriority(), 1);
  EXPECT_EQ(listedSections(*box), QStringList({"Alpha", "beta", "Motion", "Zeta"}));
  EXPECT_EQ(box->getSectionName(), QStringLiteral("Alpha"));
  box->handlePriorityActivated(2);
  EXPECT_EQ(shownParameters(*box), QStringList({"Port", "Debug"}));

  // Back at Basic a chosen Intermediate section gives way to the first one.
  box->sectionListBox()->setCurrentRow(3);
  EXPECT_EQ(box->getSectionName(), QStringLiteral("Zeta"));
  box->handlePriorityActivated(0);
  EXPECT_EQ(box->getSectionName(), QStringLiteral("Alpha"));
  EXPECT_EQ(box->sectionListBox()->currentRow(), 0);

  // The list is wide enough for every section, listed or not.
  for (OvQListBoxSection *item : box->sectionItems())
    EXPECT_GE(box->sectionListBox()->minimumWidth(), item->width(box->sectionListBox()));
}

TEST(ConfigBoxLevelsTest, TheFilterOffersTheLevelsUpToTheHighestParameterPriority)
{
  TestIconFolders icons;
  addPriorityIcons(icons);
  OvQConfigUserPrefs prefs(QStringLiteral("/ConfigBoxTest"), false);
  const struct
  {
    const char *what;
    std::vector<Section> sections;
    // The number of levels is the highest priority plus one: 2 gives 3 entries, 0 gives 1 and 4
    // gives 5. If the central server edits the only section, no priority counts and all five are
    // offered.
    int levels;
  } cases[] = {
    {"highest Advanced", {{"Main", "", {intParam("a", 1, 0), intParam("b", 2, 2)}}}, 3},
    {"all Basic", {{"Main", "", {intParam("a", 1, 0)}}, {"Other", "", {intParam("b", 1, 0)}}}, 1},
    {"a Factory parameter", {{"Main", "", {intParam("a", 1, 4)}}}, 5},
    {"no section of its own", {{"Fleet", "CENTRAL_SECTION", {intParam("a", 1, 0)}}}, 5},
  };
  for (const auto &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    // Each case gets its own server and connection. The box is declared after the robot, so it is
    // destroyed first at the end of each pass.
    LoopbackConfig robot;
    ASSERT_TRUE(robot.start(testCase.sections));
    OvQConfigBox box(&prefs);
    box.setConfigData(robot.data.get());
    EXPECT_EQ(box.priorityCombo()->count(), testCase.levels);
  }
}

// The level filter, shown for a robot with only Basic parameters, widens
// for the next robot's levels: none is cut.
TEST(ConfigBoxLevelsTest, TheFilterShowsEachLevelWholeAfterARobotWithFewerLevels)
{
  TestIconFolders icons;
  addPriorityIcons(icons);
  OvQConfigUserPrefs prefs(QStringLiteral("/ConfigBoxTest"), false);
  // Both robots are connected before the box exists and are declared ahead of it, so the data of
  // either one outlives the box that switches between them.
  LoopbackConfig basicRobot;
  ASSERT_TRUE(basicRobot.start({{"Main", "", {intParam("a", 1, 0)}}}));
  LoopbackConfig factoryRobot;
  ASSERT_TRUE(factoryRobot.start({{"Main", "", {intParam("a", 1, 0), intParam("b", 2, 4)}}}));
  OvQConfigBox box(&prefs);
  box.setConfigData(basicRobot.data.get());
  box.resize(700, 500);
  box.show();
  // The box has to be laid out on screen for one level first; otherwise the combo would be sized
  // for five levels from the start and nothing would have to widen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  ASSERT_EQ(box.priorityCombo()->count(), 1);

  box.setConfigData(factoryRobot.data.get());
  // Qt lays widgets out again through posted events, so these are handled before any geometry is
  // measured.
  processPostedEvents();
  ASSERT_EQ(comboTexts(box.priorityCombo()), QStringList({"Basic", "Intermediate", "Advanced", "Expert", "Factory"}));
  const QStringList faults = layoutFaults(&box);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConfigBoxTest, ChoosingASectionShowsItsRowsAndTheServersTextsAsPlainText)
{
  ASSERT_NO_FATAL_FAILURE(fill());
  box->handlePriorityActivated(1);
  // At level 1 the rows are Alpha, beta, Motion and Zeta, so row 1 is beta.
  box->sectionListBox()->setCurrentRow(1);
  EXPECT_EQ(box->getSectionName(), QStringLiteral("beta"));
  // Read as markup, the comment would lose its tags and come back as "The fast & safe part".
  EXPECT_EQ(box->sectionDescription()->toPlainText(), QString::fromLatin1(BETA_COMMENT));
  EXPECT_EQ(shownParameters(*box), QStringList{QStringLiteral("Speed")});

  box->sectionListBox()->setCurrentRow(2);
  EXPECT_EQ(box->getSectionName(), QStringLiteral("Motion"));
  EXPECT_EQ(shownParameters(*box), QStringList({"Accel", "Decel"}));
  // The separator draws its line above the row after it.
  EXPECT_TRUE(box->table()->isSeparatorMarked(box->table()->findRow(QStringLiteral("Decel"), QString())));

  // The row is made current before updateSelection; the parameter's name and texts are checked
  // only after both calls.
  box->table()->makeRowCurrent(box->table()->findRow(QStringLiteral("Decel"), QString()));
  box->table()->updateSelection();
  EXPECT_EQ(box->getParameterName(), QStringLiteral("Decel"));
  EXPECT_EQ(box->parameterLabel()->textFormat(), Qt::PlainText);
  box->sectionListBox()->setCurrentRow(3);
  box->table()->makeRowCurrent(box->table()->findRow(QStringLiteral("Range"), QString()));
  box->table()->updateSelection();
  // The box adds the parameter's type in parentheses to the text the server sent.
  EXPECT_EQ(box->parameterDescription()->toPlainText(), QStringLiteral("range in mm (Integer)"));
}

TEST_F(ConfigBoxTest, ARestoredSectionAndLevelComeBackAndAMissingSectionStartsAtBasic)
{
  prefs.setSection(QStringLiteral("zeta")); // sections are named without regard to case
  // Both preferences are set ahead of fill, which makes the box and hands it the data.
  prefs.setPriority(OvPriority::LEVEL_INTERMEDIATE);
  ASSERT_NO_FATAL_FAILURE(fill());
  EXPECT_EQ(box->getPriority(), 1);
  EXPECT_EQ(box->priorityCombo()->currentIndex(), 1);
  EXPECT_EQ(box->getSectionName(), QStringLiteral("Zeta"));
  // QStringList::value gives an empty string for a row of -1, so a list without a selection fails
  // the comparison rather than reading out of range.
  EXPECT_EQ(listedSections(*box).value(box->sectionListBox()->currentRow()), QStringLiteral("Zeta"));
  EXPECT_EQ(shownParameters(*box), QStringList{QStringLiteral("Range")});

  prefs.setSection(QStringLiteral("Gone"));
  prefs.setPriority(OvPriority::LEVEL_ADVANCED);
  // A second box on the same data and preferences. The stored level 2 is not used when the stored
  // section does not exist: it starts at level 0 with the first section.
  OvQConfigBox second(&prefs);
  second.setConfigData(robot.data.get());
  EXPECT_EQ(second.getPriority(), 0);
  EXPECT_EQ(second.getSectionName(), QStringLiteral("Alpha"));
}

TEST_F(ConfigBoxTest, ASaveFailureAboveTheFilterRaisesItAndSelectsTheParametersRow)
{
  ASSERT_NO_FATAL_FAILURE(fill());
  ASSERT_EQ(box->getPriority(), 0);
  // The first word of the server's text names the parameter. Range sits in Zeta with priority 1
  // while the filter is at 0, so the filter has to rise to 1 before the row can be shown and
  // selected.
  ASSERT_NO_FATAL_FAILURE(saveRefusedWith("Range must be below 50"));

  EXPECT_EQ(box->getPriority(), 1);
  EXPECT_EQ(box->priorityCombo()->currentIndex(), 1);
  EXPECT_EQ(box->getSectionName(), QStringLiteral("Zeta"));
  EXPECT_EQ(listedSections(*box).value(box->sectionListBox()->currentRow()), QStringLiteral("Zeta"));
  EXPECT_EQ(box->table()->currentRow(), box->table()->findRow(QStringLiteral("Range"), QString()));
  ASSERT_NE(box->errorBox(), nullptr);
  EXPECT_TRUE(box->errorBox()->isVisible());
  // A modal box would keep the operator from correcting the value while reading the message.
  EXPECT_FALSE(box->errorBox()->isModal());
  EXPECT_EQ(errorText(), QStringLiteral("An unexpected error occurred while saving the configuration\ndata on the "
                                        "robot server.  \n\nThe server has reported a problem with parameter "
                                        "Range.  \n(Range must be below 50)\n"));
  EXPECT_EQ(box->statusLabel()->text(), QString());
}

TEST_F(ConfigBoxTest, FailuresThatNameNoParameterOfTheTableSaySo)
{
  ASSERT_NO_FATAL_FAILURE(fill());
  const QString head =
    QStringLiteral("An unexpected error occurred while saving the configuration\ndata on the robot server.  \n\n");
  const struct
  {
    // Only the exact spelling "Error Processing" leaves the server's text out of the message. The
    // other two spellings also count as naming no parameter but are quoted in parentheses. In the
    // last two cases the first word, up to the space, is taken as the name, tags included, so
    // "<b>Port</b>" does not match Port, and the "%1" has to come through unreplaced.
    const char *serverText;
    QString message;
  } cases[] = {
    {"Error Processing", QStringLiteral("Unable to determine which parameter is in error.  \n")},
    {"Error processing", QStringLiteral("Unable to determine which parameter is in error.  \n(Error processing)\n")},
    {"ERROR PROCESSING", QStringLiteral("Unable to determine which parameter is in error.  \n(ERROR PROCESSING)\n")},
    {"Nonexistent is bad",
     QStringLiteral("Parameter Nonexistent is in error, but it was not found in the edit table.  \n(Nonexistent is "
                    "bad)\n")},
    {"<b>Port</b> %1 <i>x",
     QStringLiteral("Parameter <b>Port</b> is in error, but it was not found in the edit table.  \n(<b>Port</b> %1 "
                    "<i>x)\n")},
  };
  int failures = 0;
  for (const auto &testCase : cases)
  {
    SCOPED_TRACE(testCase.serverText);
    ASSERT_NO_FATAL_FAILURE(saveRefusedWith(testCase.serverText));
    ++failures;
    EXPECT_EQ(errorText(), head + testCase.message);
    // One box, reused; the server's words never read as markup.
    EXPECT_EQ(box->findChildren<OvQMessageBox *>().size(), 1);
    // There is no row to lead the operator to, so the filter stays where it was.
    EXPECT_EQ(box->getPriority(), 0);
  }
  EXPECT_EQ(failures, 5);
}

TEST_F(ConfigBoxTest, WritingTheTableBackTakesModifiedValuesAndStopsAtARefusedOne)
{
  ASSERT_NO_FATAL_FAILURE(fill());
  ASSERT_TRUE(editValue(*box, QStringLiteral("Port"), QStringLiteral("8080")));
  EXPECT_TRUE(box->isModified());
  bool isChanged = false;
  EXPECT_TRUE(box->updateConfigFromTable(&isChanged));
  EXPECT_TRUE(isChanged);
  // The connection's thread works on the same data, so both configurations are read under the
  // lock.
  robot.data->lock();
  EXPECT_EQ(robot.data->getConfig(OvQConfigData::USER_CONFIG)->findSection("Alpha")->findParam("Port")->getInt(),
            8080);
  // Writing back reaches the user copy only; the server copy keeps 7272 because nothing has been
  // sent.
  EXPECT_EQ(robot.data->getConfig(OvQConfigData::SERVER_CONFIG)->findSection("Alpha")->findParam("Port")->getInt(),
            7272);
  robot.data->unlock();

  // A value the table refuses is reported once, while the connection's
  // thread may take the data's lock.
  ASSERT_TRUE(editValue(*box, QStringLiteral("Speed"), QStringLiteral("fast")));
  int messages = 0;
  int messagesUnderLock = 0;
  MessageBoxAnswers answers(0);
  // The hook runs inside updateConfigFromTable, while the message is up, which is the moment at
  // which the lock must be free. It captures locals of this test by reference.
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *message) {
    ++messages;
    QRecursiveMutex *mutex = robot.data->getMutex();
    bool isFree = false;
    // The mutex is recursive, so tryLock on this thread would succeed even if this thread held it.
    // Only another thread can tell whether it is free, and that thread also has to do the
    // unlocking.
    std::thread other([&] {
      isFree = mutex->tryLock();
      if (isFree)
        mutex->unlock();
    });
    // The join makes isFree safe to read below.
    other.join();
    messagesUnderLock += isFree ? 0 : 1;
    message->button(0)->click();
  });
  EXPECT_FALSE(box->updateConfigFromTable(&isChanged));
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(messagesUnderLock, 0);
  robot.data->lock();
  // "fast" is no integer, so the user copy keeps the 5 it was served with.
  EXPECT_EQ(robot.data->getConfig(OvQConfigData::USER_CONFIG)->findSection("beta")->findParam("Speed")->getInt(), 5);
  robot.data->unlock();
}

TEST_F(ConfigBoxTest, EachGroupBeginsWithItsIconAndBelowTheFirstWithAGrayLine)
{
  ASSERT_NO_FATAL_FAILURE(fill());
  // At level 1 the rows are Alpha, beta, Motion and Zeta; the groups start at rows 0 and 2.
  box->handlePriorityActivated(1);
  box->resize(700, 500);
  box->show();
  QApplication::processEvents();
  OvQListBox *list = box->sectionListBox();
  // visualItemRect gives viewport coordinates, so the viewport is grabbed rather than the whole
  // list with its frame.
  const QImage image = list->viewport()->grab().toImage();
  const QColor iconColor = TestIconFolders::color(TestIconFolders::FIRST);
  const QColor gray(160, 160, 164);
  const struct
  {
    int row;
    bool hasIcon;
    bool hasLine;
  } rows[] = {{1, false, false}, {2, true, true}, {3, false, false}};
  for (const auto &expected : rows)
  {
    SCOPED_TRACE(expected.row);
    const QRect rect = list->visualItemRect(list->item(expected.row));
    // The icon is centred vertically: in a row 20 high, an icon of 10 would start 5 below the
    // row's top. The separating line is looked for at that same height but near the right end,
    // away from the icon.
    const int iconTop = rect.top() + (rect.height() - TestIconFolders::ICON_SIZE) / 2;
    const QPoint iconCentre(rect.left() + 3 + TestIconFolders::ICON_SIZE / 2, iconTop + TestIconFolders::ICON_SIZE / 2);
    EXPECT_EQ(image.pixelColor(iconCentre) == iconColor, expected.hasIcon);
    EXPECT_EQ(image.pixelColor(rect.left() + rect.width() - 10, iconTop) == gray, expected.hasLine);
  }
  // The first item starts its group with the icon, without a line above.
  const QRect first = list->visualItemRect(list->item(0));
  const int firstIconTop = first.top() + (first.height() - TestIconFolders::ICON_SIZE) / 2;
  EXPECT_EQ(image.pixelColor(first.left() + 3 + 4, firstIconTop + 4), iconColor);
  EXPECT_NE(image.pixelColor(first.left() + first.width() - 10, firstIconTop), gray);
}
} // namespace
