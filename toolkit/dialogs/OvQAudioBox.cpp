/*
 * Builds slider rows to suit the abilities of an audio data object and carries levels both ways
 * between that object and the sliders. setAudioData() drops the previous data, resets the rows and
 * hands over to handleInitialized(), which enables rows, connects the signals and loads the
 * current levels. Reports then run from handleDataChanged() through showLevel() to a slider, while
 * an operator's move runs from a slider slot through toLevel() to a setter of the data and ends in
 * another refresh. A row number of -1 stands for a row that was not made, and the two "not
 * reported" flags decide whether reports still move the handles.
 */
#include "OvQAudioBox.h"

#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQCheckBox.h"
#include "OvQEnv.h"
#include "OvQFeedbackSlider.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QtDebug>

namespace {
const char *const ICON_FOLDER = "audio/";
constexpr int TITLE_COLUMN = 0;
constexpr int BOOST_LABEL_COLUMN = 6;
constexpr int BOOST_CHECK_COLUMN = 7;
constexpr int SLIDER_MINIMUM = 0;
// Also the scale factor of toSliderValue() and toLevel(), so the slider range and the level
// conversion change together.
constexpr int SLIDER_MAXIMUM = 100;
constexpr int NORMAL_MULTIPLIER = 1;
// The "2X:" labels in createWidgets() are fixed text and have to be changed along with this value.
constexpr int BOOST_MULTIPLIER = 2;

QIcon audioIcon(const char *fileName)
{
  return OvQEnv::getIt()->getIconSet(QString::fromLatin1(fileName), QString::fromLatin1(ICON_FOLDER));
}
} // namespace

// Null data is allowed: createWidgets() then returns before making rows, the box stays disabled,
// and a later setAudioData() with real data makes them.
OvQAudioBox::OvQAudioBox(OvQAudioData *audioData, QWidget *parent, const char *name,
                         Qt::WindowFlags flags)
  : OvQFeedbackSliderBox(1, parent, name, flags)
{
  setEnabled(false);
  createWidgets(audioData);
  setAudioData(audioData);
}

OvQAudioBox::~OvQAudioBox() = default;

// The slider argument is ignored because the answer holds for the whole box: one unreported robot
// level keeps every handle following the reports, those of the local rows included. If either
// robot row was not made, the answer stays true and the handles go on following.
bool OvQAudioBox::isSliderValueUpdated(QSlider *)
{
  return myServerVolRow == -1 || myServerRecLevRow == -1 || myIsServerVolNotReported ||
         myIsServerRecLevNotReported;
}

void OvQAudioBox::setAudioData(OvQAudioData *audioData)
{
  // The previous data lets go of the box in both cases: its destruction
  // must not clear the box once it shows another data, or none.
  if (myAudioData != nullptr)
    disconnect(myAudioData, nullptr, this, nullptr);
  // Done before the null test, so that passing null also leaves the rows at minimum and disabled.
  // Passing the same data again goes through a full reset and reconnection, after which the
  // handles follow reports once more.
  resetWidgets();
  myAudioData = audioData;
  if (audioData == nullptr)
    return;
  // Reached without widgets when the box was constructed with null data.
  if (!myIsWidgetsCreated)
    createWidgets(audioData);
  handleInitialized();
}

void OvQAudioBox::createWidgets(OvQAudioData *audioData)
{
  if (myIsWidgetsCreated)
    return;
  if (!OVQ_ASSERT(audioData != NULL))
  {
    qDebug("OvQAudioBox::createWidgets: have NULL startup audioData object! Returning");
    return;
  }
  setEnabled(false);

  const QString appName = OvQEnv::getIt()->getAppName();
  const bool isMixerOpen = audioData->hasLocalMixer();
  const bool canListen = audioData->canListen();
  const bool canTalk = audioData->canTalk();
  // Playback needs the local mixer and something to play: with an open mixer, canListen() false
  // and hasAuxSounds() true, the row is still made. handleInitialized() applies the same
  // conditions again to the current data, so keep the two in step.
  const bool hasLocalVolume = isMixerOpen && (canListen || audioData->hasAuxSounds());
  const bool hasLocalRecordLevel = isMixerOpen && canTalk;

  // Incoming: what the robot's microphone sends and how loud it plays here.
  const int incomingRow = myLayout->rowCount();
  if (audioData->canBoostListenLevel() || audioData->canBoostTalkLevel() ||
      audioData->canSetRecordLevel() || hasLocalVolume)
  {
    myIncomingTitle = new QLabel(QStringLiteral("Audio (Incoming):"), this);
    myLayout->addWidget(myIncomingTitle, incomingRow, TITLE_COLUMN);
    if (audioData->canBoostListenLevel())
    {
      myListenBoostLabel = new QLabel(QStringLiteral("2X:"), this);
      myListenBoostLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      myLayout->addWidget(myListenBoostLabel, incomingRow, BOOST_LABEL_COLUMN);
      myListenBoostCheck = new OvQCheckBox(this, "ListenLevelBoost");
      myLayout->addWidget(myListenBoostCheck, incomingRow, BOOST_CHECK_COLUMN);
      connect(myListenBoostCheck, &QCheckBox::toggled, this, &OvQAudioBox::handleListenLevelBoostChecked);
    }
    if (audioData->canSetRecordLevel())
    {
      if (OvQEnv::getIt()->getPixmap(QStringLiteral("robot_record_min.png"), QString::fromLatin1(ICON_FOLDER))
              .isNull())
        ovqAssertFailed("! getPixmap(\"robot_record_min.png\").isNull()", __FILE__, __LINE__);
      myServerRecLevRow = addSlider(tr("Robot In:"), audioIcon("robot_record_min.png"),
                                    audioIcon("robot_record_max.png"), tr("Min"), tr("Max"), SLIDER_MINIMUM,
                                    SLIDER_MAXIMUM, this, SLOT(handleServerRecLevSlider(int)));
    }
    if (hasLocalVolume)
      myLocalVolRow = addSlider(tr("%1 Out:").arg(appName), audioIcon("local_volume_min.png"),
                                audioIcon("local_volume_max.png"), tr("Min"), tr("Max"), SLIDER_MINIMUM,
                                SLIDER_MAXIMUM, this, SLOT(handleLocalVolSlider(int)));
  }

  // Outgoing: this computer's microphone and the robot's speaker.
  if (audioData->canSetVolume() || hasLocalRecordLevel)
  {
    // Asked for again because the incoming section may have added rows; the row count is the index
    // of the first row after them.
    const int outgoingRow = myLayout->rowCount();
    myOutgoingTitle = new QLabel(QStringLiteral("Audio (Output):"), this);
    myLayout->addWidget(myOutgoingTitle, outgoingRow, TITLE_COLUMN);
    if (audioData->canBoostTalkLevel())
    {
      myTalkBoostLabel = new QLabel(QStringLiteral("2X:"), this);
      myTalkBoostLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      myLayout->addWidget(myTalkBoostLabel, outgoingRow, BOOST_LABEL_COLUMN);
      myTalkBoostCheck = new OvQCheckBox(this);
      myLayout->addWidget(myTalkBoostCheck, outgoingRow, BOOST_CHECK_COLUMN);
      connect(myTalkBoostCheck, &QCheckBox::toggled, this, &OvQAudioBox::handleTalkLevelBoostChecked);
    }
    if (hasLocalRecordLevel)
      myLocalRecLevRow = addSlider(tr("%1 In:").arg(appName), audioIcon("local_record_min.png"),
                                   audioIcon("local_record_max.png"), tr("Min"), tr("Max"), SLIDER_MINIMUM,
                                   SLIDER_MAXIMUM, this, SLOT(handleLocalRecLevSlider(int)));
    if (audioData->canSetVolume())
      myServerVolRow = addSlider(tr("Robot Out:"), audioIcon("robot_volume_min.png"),
                                 audioIcon("robot_volume_max.png"), tr("Min"), tr("Max"), SLIDER_MINIMUM,
                                 SLIDER_MAXIMUM, this, SLOT(handleServerVolSlider(int)));
  }

  adjustSize();
  // Set even when no section applied, so a later audio data with more abilities adds no rows.
  myIsWidgetsCreated = true;
}

void OvQAudioBox::resetWidgets()
{
  if (myIsWidgetsCreated)
  {
    for (int row : {myServerVolRow, myServerRecLevRow, myLocalVolRow, myLocalRecLevRow})
    {
      if (row == -1)
        continue;
      resetSlider(slider(row));
      setSliderEnabled(row, false);
    }
  }
  // Cleared outside the test above, so the flags start afresh even before any row exists; the next
  // levels loaded then move the handles.
  myIsServerVolNotReported = true;
  myIsServerRecLevNotReported = true;
}

// Keeps the audio data and its connections. Reports still arrive, but handleDataChanged() skips
// the disabled rows until handleInitialized() enables them again.
void OvQAudioBox::clear()
{
  resetWidgets();
}

void OvQAudioBox::handleInitialized()
{
  OvQAudioData *audioData = myAudioData;
  if (!OVQ_ASSERT(myAudioData != NULL))
    return;

  const bool isMixerOpen = audioData->hasLocalMixer();
  const bool canListen = audioData->canListen();
  const bool canTalk = audioData->canTalk();
  // Rows are enabled before the levels are loaded below, since handleDataChanged() passes over a
  // disabled row.
  setSliderEnabled(myServerRecLevRow, audioData->canSetRecordLevel());
  setSliderEnabled(myLocalVolRow, isMixerOpen && (canListen || audioData->hasAuxSounds()));
  setSliderEnabled(myLocalRecLevRow, isMixerOpen && canTalk);
  setSliderEnabled(myServerVolRow, audioData->canSetVolume());
  if (myListenBoostCheck != nullptr)
    myListenBoostCheck->setEnabled(audioData->canSetRecordLevel() || (isMixerOpen && canListen));
  if (myTalkBoostCheck != nullptr)
    myTalkBoostCheck->setEnabled(audioData->canSetVolume() || (isMixerOpen && canTalk));

  setEnabled(true);
  myIsUpdating = false;
  // This slot can run more than once for the same data; the unique connection keeps each report to
  // a single call.
  connect(audioData, &OvQDataSubject::dataChanged, this, &OvQAudioBox::handleDataChanged,
          Qt::UniqueConnection);
  connect(audioData, &QObject::destroyed, this, &OvQAudioBox::handleDataDestroyed, Qt::UniqueConnection);

  // The handles take the current levels, whatever was reported before.
  const bool wasServerVolNotReported = myIsServerVolNotReported;
  const bool wasServerRecLevNotReported = myIsServerRecLevNotReported;
  myIsServerVolNotReported = true;
  myIsServerRecLevNotReported = true;
  handleDataChanged();
  // Loading the levels may have cleared the flags, and putting them back keeps this load from
  // counting as the first report. After a reset both are true again: if the load shows 0.40 the
  // handle goes to 40, and a following report of 0.50 still moves it to 50. When the flags were
  // already false, the handles take the current levels once and then stay put.
  myIsServerVolNotReported = wasServerVolNotReported;
  myIsServerRecLevNotReported = wasServerRecLevNotReported;
}

void OvQAudioBox::handleDataChanged()
{
  qDebug("OvQAudioBox: server data changed. begin function");
  OvQAudioData *audioData = myAudioData;
  if (audioData == nullptr)
    return;
  myIsUpdating = true;

  // The local rows come before the robot rows, while the flags are still as they were, so a report
  // that completes both robot levels moves the local handles too.
  if (isRowActive(myLocalVolRow))
    showLevel(myLocalVolRow, audioData->getLocalVolume());
  if (isRowActive(myLocalRecLevRow))
    showLevel(myLocalRecLevRow, audioData->getLocalRecordLevel());
  // A robot level is known once it was shown: its first report still moves
  // the handle.
  if (isRowActive(myServerVolRow))
  {
    // A negative level counts as not yet reported: it is shown as 0 and leaves the flag set, so
    // the handles keep following until a level of 0 or more arrives.
    const float level = audioData->getServerVolume();
    showLevel(myServerVolRow, level >= 0.0f ? level : 0.0f);
    if (level >= 0.0f)
      myIsServerVolNotReported = false;
  }
  if (isRowActive(myServerRecLevRow))
  {
    const float level = audioData->getServerRecordLevel();
    // Shown before its own flag is cleared; otherwise the report that makes both levels known
    // would move only the marker of this row.
    showLevel(myServerRecLevRow, level >= 0.0f ? level : 0.0f);
    if (level >= 0.0f)
      myIsServerRecLevNotReported = false;
  }

  myIsUpdating = false;
  qDebug("OvQAudioBox: server data changed. end function.");
}

void OvQAudioBox::handleDataDestroyed()
{
  // Null before the reset, so that a slider slot running during it finds no data to send to. The
  // rows themselves are kept for the next setAudioData().
  myAudioData = nullptr;
  resetWidgets();
  setEnabled(false);
}

// The value is sent only for an active row with data present, but the refresh follows either way
// and returns at once without data. The other three slider slots work in the same way.
void OvQAudioBox::handleServerVolSlider(int value)
{
  if (myIsUpdating)
    return;
  if (isRowActive(myServerVolRow) && myAudioData != nullptr)
    myAudioData->setServerVolume(toLevel(value));
  handleDataChanged();
}

void OvQAudioBox::handleServerRecLevSlider(int value)
{
  if (myIsUpdating)
    return;
  if (isRowActive(myServerRecLevRow) && myAudioData != nullptr)
    myAudioData->setServerRecordLevel(toLevel(value));
  handleDataChanged();
}

void OvQAudioBox::handleLocalVolSlider(int value)
{
  if (myIsUpdating)
    return;
  if (isRowActive(myLocalVolRow) && myAudioData != nullptr)
    myAudioData->setLocalVolume(toLevel(value));
  handleDataChanged();
}

void OvQAudioBox::handleLocalRecLevSlider(int value)
{
  if (myIsUpdating)
    return;
  if (isRowActive(myLocalRecLevRow) && myAudioData != nullptr)
    myAudioData->setLocalRecordLevel(toLevel(value));
  handleDataChanged();
}

// Does not test myIsUpdating as the slider slots do, because handleDataChanged() leaves the boost
// switches alone.
void OvQAudioBox::handleListenLevelBoostChecked(bool isOn)
{
  if (myAudioData == nullptr)
  {
    ovqAssertFailed("myAudioData", __FILE__, __LINE__);
    return;
  }
  myAudioData->setOutputSignalMultiplier(isOn ? BOOST_MULTIPLIER : NORMAL_MULTIPLIER);
}

void OvQAudioBox::handleTalkLevelBoostChecked(bool isOn)
{
  if (myAudioData == nullptr)
    return;
  myAudioData->setInputSignalMultiplier(isOn ? BOOST_MULTIPLIER : NORMAL_MULTIPLIER);
}

void OvQAudioBox::showLevel(int row, float level)
{
  setSliderFeedback(slider(row), toSliderValue(level));
}

// The test for -1 comes first, so isSliderEnabled() is not asked about a row that was not made.
bool OvQAudioBox::isRowActive(int row)
{
  return row != -1 && isSliderEnabled(row);
}

int OvQAudioBox::toSliderValue(float level)
{
  // Rounded, not truncated: a level the robot reports as 53 % arrives as
  // 0.53f, whose hundredfold is a hair below 53.
  return qRound(level * SLIDER_MAXIMUM);
}

float OvQAudioBox::toLevel(int sliderValue)
{
  // The cast makes this a float division; in integers 53 / 100 would be 0. As it is, 53 becomes
  // 0.53f, which toSliderValue() rounds back to 53.
  return static_cast<float>(sliderValue) / SLIDER_MAXIMUM;
}
