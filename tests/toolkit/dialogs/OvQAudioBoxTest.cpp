#include "OvQAudioBox.h"
#include "OvQAudioData.h"
#include "OvQEnv.h"
#include "OvQFeedbackSlider.h"
#include "OvQToolButton.h"

#include "FeedbackValueReader.h"
#include "HeldButtonSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestIconFolders.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QTest>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

/// Audio data whose abilities and levels the test sets; it records what the
/// box asks it to set and keeps its levels until the test reports new ones,
/// as a robot reports them.
class SettableAudioData : public OvQAudioData
{
public:
  // All abilities are off by default, so a test switches on just what it names, and a
  // default-constructed value describes data that can do nothing.
  struct Abilities
  {
    bool listen = false;
    bool talk = false;
    bool volume = false;
    bool recordLevel = false;
    bool mixer = false;
    bool auxSounds = false;
    bool boostListen = false;
    bool boostTalk = false;
  };

  // The abilities are fixed at construction. A test that needs the box to meet other abilities
  // gives it a second data object.
  explicit SettableAudioData(const Abilities &abilities) : OvQAudioData(3), myAbilities(abilities) {}

  /// Only the robot's volume and record level can be set.
  static Abilities serverOnly()
  {
    Abilities abilities;
    abilities.volume = true;
    abilities.recordLevel = true;
    return abilities;
  }
  /// Local audio with its mixer, and both robot levels.
  static Abilities everything()
  {
    // auxSounds stays false here: listening already brings the local output row, and the auxiliary
    // case is tested without it.
    Abilities abilities = serverOnly();
    abilities.listen = true;
    abilities.talk = true;
    abilities.mixer = true;
    abilities.boostListen = true;
    abilities.boostTalk = true;
    return abilities;
  }

  bool canListen() override { return myAbilities.listen; }
  bool canTalk() override { return myAbilities.talk; }
  bool canSetVolume() override { return myAbilities.volume; }
  bool canSetRecordLevel() override { return myAbilities.recordLevel; }
  bool hasLocalMixer() override { return myAbilities.mixer; }
  bool hasAuxSounds() override { return myAbilities.auxSounds; }
  bool canBoostListenLevel() override { return myAbilities.boostListen; }
  bool canBoostTalkLevel() override { return myAbilities.boostTalk; }

  float getLocalVolume() override { return localVolume; }
  float getLocalRecordLevel() override { return localRecordLevel; }
  float getServerVolume() override { return serverVolume; }
  float getServerRecordLevel() override { return serverRecordLevel; }
  // The setters log a name and a level but do not touch the level fields. If they did, a request
  // would look like a level the robot had confirmed, and the tests could no longer tell the two
  // apart.
  void setLocalVolume(float level) override { sets.emplace_back("localVolume", level); }
  void setLocalRecordLevel(float level) override { sets.emplace_back("localRecordLevel", level); }
  void setServerVolume(float level) override { sets.emplace_back("serverVolume", level); }
  void setServerRecordLevel(float level) override { sets.emplace_back("serverRecordLevel", level); }
  // Each direction has its own list, so a test can show that one multiplier changed and the other
  // was left alone.
  void setInputSignalMultiplier(int multiplier) override { inputMultipliers.push_back(multiplier); }
  void setOutputSignalMultiplier(int multiplier) override { outputMultipliers.push_back(multiplier); }

  /// New levels from the robot or the mixer, announced as a change and
  /// delivered to the GUI thread's receivers.
  void report(float newServerVolume, float newServerRecordLevel)
  {
    // The levels are stored before the change is announced, because receivers read them back
    // through the getters. Local levels are not parameters: a test assigns localVolume or
    // localRecordLevel first and lets this announcement carry them.
    serverVolume = newServerVolume;
    serverRecordLevel = newServerRecordLevel;
    notifyDataChanged();
    processPostedEvents();
  }

  float localVolume = 0.0f;
  float localRecordLevel = 0.0f;
  // A robot level of -1 means not yet reported, which differs from a reported 0. The local levels
  // start at a plain 0.
  float serverVolume = -1.0f;
  float serverRecordLevel = -1.0f;
  // Setter name without its "set", paired with the level as a fraction: 70 percent of robot volume
  // is logged as "serverVolume" and 0.7.
  std::vector<std::pair<std::string, float>> sets;
  std::vector<int> inputMultipliers;
  std::vector<int> outputMultipliers;

private:
  Abilities myAbilities;
};

const QString APP_NAME = QStringLiteral("Tolvane");

/// The box's rows as the operator reads them, top to bottom: the texts of
/// the labels, "[x]" for a check box and "<>" for a slider, left to right.
QStringList rowsOf(OvQAudioBox &box)
{
  // A box without a grid layout gives an empty list, so it compares equal to a box without rows.
  QGridLayout *grid = qobject_cast<QGridLayout *>(box.layout());
  QStringList rows;
  if (grid == nullptr)
    return rows;
  for (int row = 0; row < grid->rowCount(); ++row)
  {
    QStringList parts;
    for (int column = 0; column < grid->columnCount(); ++column)
    {
      // An empty cell has no item, and an item that is not a widget has a null widget(). Both end
      // as a null pointer, which the casts below turn down. A widget that spanned several columns
      // would be listed once for each of them.
      QLayoutItem *item = grid->itemAtPosition(row, column);
      QWidget *widget = item != nullptr ? item->widget() : nullptr;
      // Widgets of other kinds, such as the Min and Max buttons, add nothing to the row's text.
      if (QLabel *label = qobject_cast<QLabel *>(widget))
        parts << label->text();
      else if (qobject_cast<QCheckBox *>(widget) != nullptr)
        parts << QStringLiteral("[x]");
      else if (qobject_cast<OvQFeedbackSlider *>(widget) != nullptr)
        parts << QStringLiteral("<>");
    }
    // Grid rows without a label, check box or slider are dropped, so the list's size is the number
    // of rows with something to read, not the grid's rowCount().
    if (!parts.isEmpty())
      rows << parts.join(QLatin1Char(' '));
  }
  return rows;
}

// Returns null when the box has no slider of that name, so callers assert the result before using
// it.
OvQFeedbackSlider *sliderNamed(OvQAudioBox &box, const QString &name)
{
  return box.findChild<OvQFeedbackSlider *>(name);
}

/// The check box at the end of the title row that starts with the title.
QCheckBox *boostOf(OvQAudioBox &box, const QString &title)
{
  // The null test sits in the loop condition: without a grid the loop is skipped and the function
  // returns null.
  QGridLayout *grid = qobject_cast<QGridLayout *>(box.layout());
  for (int row = 0; grid != nullptr && row < grid->rowCount(); ++row)
  {
    QLayoutItem *item = grid->itemAtPosition(row, 0);
    QLabel *label = item != nullptr ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    if (label == nullptr || label->text() != title)
      continue;
    // Column 7 ends a row. In a title row it holds the boost switch if there is one; in a slider
    // row the same column holds the Max button.
    QLayoutItem *check = grid->itemAtPosition(row, 7);
    return check != nullptr ? qobject_cast<QCheckBox *>(check->widget()) : nullptr;
  }
  return nullptr;
}

class AudioBoxTest : public ::testing::Test
{
protected:
  // The old name is read in the initialiser, before the body overwrites it. The destructor puts it
  // back, since the environment object is shared and later tests would otherwise see this name.
  AudioBoxTest() : myOldAppName(OvQEnv::getIt()->getAppName())
  {
    OvQEnv::getIt()->setAppName(APP_NAME);
    // Just this one icon is provided. The icon test counts on it: one button shows a picture and
    // the others fall back to their texts.
    icons.addIcon(QStringLiteral("audio/"), QStringLiteral("robot_record_min.png"));
    icons.use(TestIconFolders::FIRST);
  }
  ~AudioBoxTest() override { OvQEnv::getIt()->setAppName(myOldAppName); }

  TestIconFolders icons;

private:
  QString myOldAppName;
};

} // namespace

// The cases show how rows are grouped: the incoming section holds the robot's record level and the
// local output, the outgoing one the local input and the robot's volume. In these cases a
// section's title appears only with a slider row beneath it, and "2X:" only with the matching
// boost ability.
TEST_F(AudioBoxTest, RowsFollowTheAbilitiesOfTheData)
{
  struct Case
  {
    const char *what;
    SettableAudioData::Abilities abilities;
    QStringList rows;
  };
  SettableAudioData::Abilities volumeOnly;
  volumeOnly.volume = true;
  SettableAudioData::Abilities localOnly = SettableAudioData::everything();
  // Taking both robot levels out of the full set leaves the two local rows, each under its own
  // title.
  localOnly.volume = false;
  localOnly.recordLevel = false;
  SettableAudioData::Abilities auxWithoutListening;
  // Auxiliary sounds need the local output even when listening is impossible. No boost ability is
  // set, so the title comes without a switch.
  auxWithoutListening.mixer = true;
  auxWithoutListening.auxSounds = true;
  SettableAudioData::Abilities mixerAlone;
  // A mixer adds no row by itself; it needs something to play or record.
  mixerAlone.mixer = true;
  const Case cases[] = {
      {"server levels only", SettableAudioData::serverOnly(),
       {"Audio (Incoming):", "Robot In: <>", "Audio (Output):", "Robot Out: <>"}},
      {"everything", SettableAudioData::everything(),
       {"Audio (Incoming): 2X: [x]", "Robot In: <>", "Tolvane Out: <>", "Audio (Output): 2X: [x]",
        "Tolvane In: <>", "Robot Out: <>"}},
      {"volume only", volumeOnly, {"Audio (Output):", "Robot Out: <>"}},
      {"local audio only", localOnly,
       {"Audio (Incoming): 2X: [x]", "Tolvane Out: <>", "Audio (Output): 2X: [x]", "Tolvane In: <>"}},
      {"auxiliary sounds through the mixer", auxWithoutListening, {"Audio (Incoming):", "Tolvane Out: <>"}},
      {"a mixer with nothing to play", mixerAlone, {}},
      {"nothing", SettableAudioData::Abilities(), {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    SettableAudioData data(c.abilities);
    // The box is declared after its data and is therefore destroyed first, while the data still
    // exists.
    OvQAudioBox box(&data);
    EXPECT_EQ(rowsOf(box), c.rows);
    EXPECT_TRUE(box.isEnabled());
    // Sliders count whole percents from 0 to 100, while the data uses fractions. In the cases
    // without rows this loop has nothing to visit, and the box must still be enabled.
    for (OvQFeedbackSlider *slider : box.findChildren<OvQFeedbackSlider *>())
    {
      EXPECT_TRUE(slider->isEnabled()) << slider->objectName().toStdString();
      EXPECT_EQ(slider->minimum(), 0);
      EXPECT_EQ(slider->maximum(), 100);
    }
  }
}

// The directions cross over: boosting what the operator hears sets the output multiplier, and
// boosting what the operator says sets the input multiplier.
TEST_F(AudioBoxTest, BoostSwitchesSetTheMultipliers)
{
  SettableAudioData data(SettableAudioData::everything());
  OvQAudioBox box(&data);
  QCheckBox *listenBoost = boostOf(box, QStringLiteral("Audio (Incoming):"));
  QCheckBox *talkBoost = boostOf(box, QStringLiteral("Audio (Output):"));
  ASSERT_NE(listenBoost, nullptr);
  ASSERT_NE(talkBoost, nullptr);
  EXPECT_EQ(listenBoost->objectName(), QStringLiteral("ListenLevelBoost"));
  EXPECT_TRUE(listenBoost->isEnabled());
  EXPECT_TRUE(talkBoost->isEnabled());

  // setChecked() signals only a real change of state, so on and then off gives exactly two calls,
  // 2 for boosted and 1 for normal.
  listenBoost->setChecked(true);
  listenBoost->setChecked(false);
  EXPECT_EQ(data.outputMultipliers, (std::vector<int>{2, 1}));
  EXPECT_TRUE(data.inputMultipliers.empty());
  talkBoost->setChecked(true);
  talkBoost->setChecked(false);
  EXPECT_EQ(data.inputMultipliers, (std::vector<int>{2, 1}));
  EXPECT_EQ(data.outputMultipliers, (std::vector<int>{2, 1}));

  // Without data the listen switch says so and sets nothing.
  box.setAudioData(nullptr);
  // The capture starts after the data is taken away, so the message looked for can come only from
  // the two handlers called next.
  QtMessageCapture messages;
  box.handleListenLevelBoostChecked(true);
  box.handleTalkLevelBoostChecked(true);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myAudioData\"")));
  // Both lists still hold the two entries from above: neither handler reached the former data.
  EXPECT_EQ(data.outputMultipliers.size(), 2u);
  EXPECT_EQ(data.inputMultipliers.size(), 2u);
}

TEST_F(AudioBoxTest, ReportedLevelsMoveTheHandlesOnlyUntilBothRobotLevelsAreKnown)
{
  SettableAudioData data(SettableAudioData::serverOnly());
  OvQAudioBox box(&data);
  OvQFeedbackSlider *robotOut = sliderNamed(box, QStringLiteral("Robot Out"));
  OvQFeedbackSlider *robotIn = sliderNamed(box, QStringLiteral("Robot In"));
  ASSERT_NE(robotOut, nullptr);
  ASSERT_NE(robotIn, nullptr);

  // Nothing reported yet: shown as 0.
  EXPECT_EQ(robotOut->value(), 0);
  // A slider carries two numbers: value() is the handle the operator moves, and the feedback value
  // is the marker for the level last reported. An unknown level of -1 shows as 0 in both.
  EXPECT_EQ(FeedbackValueReader::of(robotOut), 0);

  // Passing -1 for the record level keeps it unknown, so only the volume is reported: 0.3 becomes
  // 30.
  data.report(0.3f, -1.0f);
  EXPECT_EQ(robotOut->value(), 30);
  EXPECT_EQ(FeedbackValueReader::of(robotOut), 30);
  EXPECT_EQ(robotIn->value(), 0);
  EXPECT_EQ(FeedbackValueReader::of(robotIn), 0);

  // The record level is still unknown: handles keep following.
  data.report(0.45f, -1.0f);
  EXPECT_EQ(robotOut->value(), 45);

  // Both known: a report moves the marker, the handle stays.
  data.report(0.45f, 0.5f);
  EXPECT_EQ(robotIn->value(), 50);
  // The markers go to 20 and 80, while the handles keep the 45 and 50 they had when both levels
  // became known.
  data.report(0.2f, 0.8f);
  EXPECT_EQ(robotOut->value(), 45);
  EXPECT_EQ(FeedbackValueReader::of(robotOut), 20);
  EXPECT_EQ(robotIn->value(), 50);
  EXPECT_EQ(FeedbackValueReader::of(robotIn), 80);

  // Writing reported levels never sends them back.
  EXPECT_TRUE(data.sets.empty());
}

TEST_F(AudioBoxTest, EveryReportedPercentShowsAsItself)
{
  SettableAudioData data(SettableAudioData::everything());
  OvQAudioBox box(&data);
  OvQFeedbackSlider *robotOut = sliderNamed(box, QStringLiteral("Robot Out"));
  OvQFeedbackSlider *localOut = sliderNamed(box, APP_NAME + QStringLiteral(" Out"));
  ASSERT_NE(robotOut, nullptr);
  ASSERT_NE(localOut, nullptr);
  // A robot reports whole percents, which arrive divided by 100.
  for (int percent = 0; percent <= 100; ++percent)
  {
    SCOPED_TRACE(percent);
    // The local volume has to be in place before report(), whose single announcement makes the box
    // read both levels. The markers are compared, not the handles, because the handles stop
    // following once both robot levels are known.
    data.localVolume = percent / 100.0f;
    data.report(percent / 100.0f, 0.5f);
    EXPECT_EQ(FeedbackValueReader::of(robotOut), percent);
    EXPECT_EQ(FeedbackValueReader::of(localOut), percent);
  }
  EXPECT_TRUE(data.sets.empty());
}

TEST_F(AudioBoxTest, MovingASliderSetsItsLevel)
{
  SettableAudioData data(SettableAudioData::everything());
  data.localVolume = 0.1f;
  data.localRecordLevel = 0.2f;
  OvQAudioBox box(&data);
  // Both robot levels are made known before a slider is moved, so the box is past the stage where
  // reports place the handles.
  data.report(0.3f, 0.4f);

  struct Case
  {
    QString slider;
    int value;
    const char *setter;
  };
  // Each value differs from where its slider starts (30, 40, 10 and 20), because setValue() with
  // the present value signals nothing and no setter would run. The two local cases also cover the
  // ends of the range, 100 and 0.
  const Case cases[] = {
      {QStringLiteral("Robot Out"), 70, "serverVolume"},
      {QStringLiteral("Robot In"), 53, "serverRecordLevel"},
      {APP_NAME + QStringLiteral(" Out"), 100, "localVolume"},
      {APP_NAME + QStringLiteral(" In"), 0, "localRecordLevel"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.setter);
    data.sets.clear();
    OvQFeedbackSlider *slider = sliderNamed(box, c.slider);
    ASSERT_NE(slider, nullptr);
    slider->setValue(c.value);
    // One move must give one call. A second entry would mean that the move was sent twice or set
    // another level as well.
    ASSERT_EQ(data.sets.size(), 1u);
    EXPECT_EQ(data.sets[0].first, c.setter);
    // The handle's whole percent goes out as a fraction, 53 as 0.53, compared with float
    // tolerance.
    EXPECT_FLOAT_EQ(data.sets[0].second, c.value / 100.0f);
    // The robot's levels are known, so the handle stays where it was put
    // until the robot reports the new level.
    if (c.slider.startsWith(QStringLiteral("Robot")))
    {
      EXPECT_EQ(slider->value(), c.value);
    }
  }
}

TEST_F(AudioBoxTest, ANewAudioDataResetsTheRowsAndEnablesThoseItCanSet)
{
  SettableAudioData first(SettableAudioData::everything());
  first.localVolume = 0.6f;
  OvQAudioBox box(&first);
  first.report(0.7f, 0.8f);
  OvQFeedbackSlider *robotOut = sliderNamed(box, QStringLiteral("Robot Out"));
  OvQFeedbackSlider *robotIn = sliderNamed(box, QStringLiteral("Robot In"));
  OvQFeedbackSlider *localOut = sliderNamed(box, APP_NAME + QStringLiteral(" Out"));
  ASSERT_NE(robotOut, nullptr);
  ASSERT_NE(robotIn, nullptr);
  ASSERT_NE(localOut, nullptr);
  // Both handles stand away from 0 before the switch, so finding them at 0 afterwards proves a
  // reset.
  ASSERT_EQ(robotIn->value(), 80);
  ASSERT_EQ(localOut->value(), 60);

  SettableAudioData::Abilities volumeOnly;
  volumeOnly.volume = true;
  SettableAudioData second(volumeOnly);
  // The level is assigned without a report, so the 25 seen below shows that setAudioData() itself
  // reads the new data's levels.
  second.serverVolume = 0.25f;
  box.setAudioData(&second);

  // The rows made for the first data stay; only what the second can set is
  // enabled, the others stand at 0.
  EXPECT_EQ(rowsOf(box).size(), 6);
  EXPECT_TRUE(robotOut->isEnabled());
  EXPECT_EQ(robotOut->value(), 25);
  // Handle and marker are both checked, since a disabled row must not go on showing a level of the
  // former data.
  for (OvQFeedbackSlider *slider : {robotIn, localOut})
  {
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(FeedbackValueReader::of(slider), 0);
  }
  // The robot's record level row is gone, so reports keep moving the handle.
  second.report(0.35f, -1.0f);
  EXPECT_EQ(robotOut->value(), 35);

  // The first data no longer reaches the box.
  first.report(0.9f, 0.9f);
  EXPECT_EQ(robotOut->value(), 35);
  // Neither data was asked to set anything: resetting sliders to 0 and loading the new levels must
  // not go out as if the operator had moved them.
  EXPECT_TRUE(first.sets.empty());
  EXPECT_TRUE(second.sets.empty());
}

TEST_F(AudioBoxTest, TheDestroyedDataDisablesTheBoxButAFormerDataDoesNot)
{
  // Both live on the heap because the test ends them itself, through destroy(), while the box
  // still exists.
  auto *former = new SettableAudioData(SettableAudioData::serverOnly());
  auto *current = new SettableAudioData(SettableAudioData::serverOnly());
  OvQAudioBox box(former);
  former->report(0.5f, 0.5f);

  // Through no data at all to the next one: the former lets go of the box.
  box.setAudioData(nullptr);
  box.setAudioData(current);
  current->report(0.4f, 0.6f);
  // The former data ends while the box shows the current one. If the box still listened to it,
  // this would disable the box.
  former->destroy();
  processPostedEvents();
  EXPECT_TRUE(box.isEnabled());
  OvQFeedbackSlider *robotOut = sliderNamed(box, QStringLiteral("Robot Out"));
  ASSERT_NE(robotOut, nullptr);
  EXPECT_TRUE(robotOut->isEnabled());
  // The handle took 40 from the current data's first report, although both levels of the former
  // data had been known: a change of data starts the following of reports afresh.
  EXPECT_EQ(robotOut->value(), 40);

  current->destroy();
  processPostedEvents();
  EXPECT_FALSE(box.isEnabled());
  // The slider pointer stays valid because losing the data does not remove the rows; they are
  // disabled and go back to 0.
  EXPECT_FALSE(robotOut->isEnabled());
  EXPECT_EQ(robotOut->value(), 0);
  EXPECT_EQ(FeedbackValueReader::of(robotOut), 0);
  // Qt holds deferred deletions back until control returns to the event loop, so they are sent by
  // hand before the test ends. The null receiver means every object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AudioBoxTest, WithoutDataTheBoxStaysEmptyUntilDataComes)
{
  // The capture has to exist before the box, because the messages come from its constructor.
  QtMessageCapture messages;
  OvQAudioBox box(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"audioData != NULL\"")));
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQAudioBox::createWidgets: have NULL startup audioData object! Returning")));
  EXPECT_FALSE(box.isEnabled());
  EXPECT_TRUE(rowsOf(box).isEmpty());

  SettableAudioData data(SettableAudioData::serverOnly());
  box.setAudioData(&data);
  // Two titles and two slider rows: data that arrives late builds the rows that the constructor
  // could not.
  EXPECT_EQ(rowsOf(box).size(), 4);
  EXPECT_TRUE(box.isEnabled());
}

TEST_F(AudioBoxTest, RobotRecordRowWarnsOfAMissingIconAndShowsTexts)
{
  SettableAudioData data(SettableAudioData::serverOnly());
  {
    QtMessageCapture messages;
    OvQAudioBox box(&data);
    EXPECT_FALSE(messages.contains(QStringLiteral("robot_record_min.png")));
    QList<OvQToolButton *> buttons = box.findChildren<OvQToolButton *>();
    // A Min and a Max button for each of the two robot sliders.
    ASSERT_EQ(buttons.size(), 4);
    // Only the one icon exists in the folder: its button shows it, the
    // others their texts.
    int withIcon = 0;
    QStringList texts;
    for (OvQToolButton *button : buttons)
    {
      if (!button->icon().isNull())
        ++withIcon;
      else
        texts << button->text();
    }
    EXPECT_EQ(withIcon, 1);
    // Sorting makes the comparison independent of the order in which the buttons were created.
    texts.sort();
    // Of two Min and two Max buttons one Min is missing here: the robot record one, which shows
    // its icon.
    EXPECT_EQ(texts, (QStringList{"Max", "Max", "Min"}));
  }
  {
    TempDir empty("no-icons");
    OvQEnv::getIt()->setIconPath(QString::fromStdString(empty.path()) + QStringLiteral("/"));
    QtMessageCapture messages;
    OvQAudioBox box(&data);
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"! getPixmap(\"robot_record_min.png\").isNull()\"")));
    // A missing icon costs a message and the picture, but no row.
    EXPECT_EQ(rowsOf(box), (QStringList{"Audio (Incoming):", "Robot In: <>", "Audio (Output):", "Robot Out: <>"}));
  }
}

TEST_F(AudioBoxTest, LaysOutEveryTextWholeAndNoWidgetOverAnother)
{
  SettableAudioData data(SettableAudioData::everything());
  OvQAudioBox box(&data);
  box.show();
  // The layout is judged at the size the box itself asks for; the events are then run so that the
  // geometry is final before it is read.
  box.resize(box.sizeHint());
  processPostedEvents();

  QList<QWidget *> widgets;
  // Only direct children are taken, because their geometry is in the box's own coordinates. That
  // of deeper widgets is relative to their own parents and could not be compared.
  for (QWidget *child : box.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (child->isVisible())
      widgets << child;
  // A lower bound keeps the loops below from passing merely because few or no widgets were
  // visible.
  ASSERT_GE(widgets.size(), 20);
  for (QWidget *widget : widgets)
  {
    EXPECT_TRUE(box.rect().contains(widget->geometry())) << widget->objectName().toStdString();
    if (QLabel *label = qobject_cast<QLabel *>(widget))
    {
      // A label narrower than its size hint would cut off its text.
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
  }
  // Starting j after i compares each pair once and no widget with itself.
  for (int i = 0; i < widgets.size(); ++i)
    for (int j = i + 1; j < widgets.size(); ++j)
      EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
          << widgets[i]->metaObject()->className() << " over " << widgets[j]->metaObject()->className();
}

// Each step of a held "Max" button sets a level (the robot's own through a
// command): a modal box that pops up while one is held ends the steps, and
// the release that comes after the box sets nothing more.
TEST_F(AudioBoxTest, AHeldMaxButtonSetsNoMoreLevelsOnceAModalBoxPopsUp)
{
  SettableAudioData data(SettableAudioData::everything());
  OvQAudioBox box(&data);
  // Both robot levels become known as 0, so the handles stay wherever the button's steps put them.
  data.report(0.0f, 0.0f);
  box.show();
  auto *grid = qobject_cast<QGridLayout *>(box.layout());
  ASSERT_NE(grid, nullptr);
  const QString sliders[] = {QStringLiteral("Robot Out"), QStringLiteral("Robot In"), APP_NAME + QStringLiteral(" Out"),
                             APP_NAME + QStringLiteral(" In")};
  for (const QString &name : sliders)
  {
    SCOPED_TRACE(name.toStdString());
    OvQFeedbackSlider *slider = sliderNamed(box, name);
    ASSERT_NE(slider, nullptr);
    // Starting at 0 leaves the whole range for the steps, since a slider already at its maximum
    // would set no more levels.
    slider->setValue(0);
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    // The Max button is found by its place: the slider's row comes from the grid, and column 7 of
    // that row holds the button.
    grid->getItemPosition(grid->indexOf(slider), &row, &column, &rowSpan, &columnSpan);
    QLayoutItem *item = grid->itemAtPosition(row, 7);
    auto *max = item != nullptr ? qobject_cast<OvQToolButton *>(item->widget()) : nullptr;
    ASSERT_NE(max, nullptr);
    box.activateWindow();
    // The modal box of the previous round took the activation away, so the window must be active
    // again before the button is pressed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    // Cleared just before the press, so that the count holds only the button's own steps.
    data.sets.clear();
    QTest::mousePress(max, Qt::LeftButton);
    // Three levels show that the button is repeating, not just answering the press.
    ASSERT_TRUE(processEventsUntil([&] { return data.sets.size() >= 3; }));

    size_t whenUp = 0;
    size_t whileUp = 0;
    // The callback runs while the modal box is up. It waits four repeat intervals, time enough for
    // further levels to show up if the button went on stepping.
    ASSERT_TRUE(runModalBox(&box, [&] {
      whenUp = data.sets.size();
      letIntervalsPass(max->autoRepeatInterval(), 4);
      whileUp = data.sets.size();
    }));
    EXPECT_EQ(whileUp, whenUp);
    // The box is closed but the button has not been released yet: two more intervals show that the
    // steps do not start again.
    letIntervalsPass(max->autoRepeatInterval(), 2);
    QTest::mouseRelease(max, Qt::LeftButton);
    // Compared with the count from when the box appeared, so it covers the time after closing as
    // well as the release.
    EXPECT_EQ(data.sets.size(), whenUp);
  }
}
