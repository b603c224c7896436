#ifndef OVQAUDIOBOX_H
#define OVQAUDIOBOX_H

#include "OvQFeedbackSliderBox.h"

#include <QPointer>

class OvQAudioData;
class QCheckBox;
class QLabel;
class QSlider;

/// The panel of one robot's audio levels: how loud the robot's microphone
/// is sent ("Robot In:"), how loud the incoming audio plays here and how
/// loud this computer's microphone records ("<application> Out:" and
/// "<application> In:"), and how loud the robot's speaker plays ("Robot
/// Out:"), each a slider from 0 to 100 for a level from 0.0 to 1.0, with a
/// "2X:" boost switch for what is heard and for what is sent.
///
/// The rows are made once, for the abilities of the first audio data the
/// box is given; a later audio data reuses them (a row missing then stays
/// missing) and enables those its abilities allow. The handle of a row is
/// the operator's level and its marker the level the robot or the local
/// mixer reports. Reported levels move the handles too only until both
/// robot levels are known; afterwards the operator's handles stay put.
///
/// While the box writes reported levels into its sliders its updating flag
/// is set and the sliders' slots send nothing, so a report never goes back
/// to the robot as a command. The audio data is followed through its
/// dataChanged() and destroyed() and held in a guarded pointer (not owned).
/// GUI thread only.
class OvQAudioBox : public OvQFeedbackSliderBox
{
  Q_OBJECT

public:
  OvQAudioBox(OvQAudioData *audioData, QWidget *parent = nullptr, const char *name = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQAudioBox() override;

  /// True while a robot level row is missing or a robot level has not yet
  /// been reported.
  bool isSliderValueUpdated(QSlider *slider) override;
  /// Follows this audio data from now on (null: none); the rows are reset
  /// and enabled by its abilities.
  virtual void setAudioData(OvQAudioData *audioData);

public slots:
  /// Every row back to its minimum and disabled; both robot levels count as
  /// not yet reported.
  virtual void resetWidgets();
  virtual void clear();
  virtual void handleInitialized();
  /// Reported levels to the sliders.
  virtual void handleDataChanged();
  virtual void handleDataDestroyed();
  virtual void handleServerVolSlider(int value);
  virtual void handleServerRecLevSlider(int value);
  virtual void handleLocalVolSlider(int value);
  virtual void handleLocalRecLevSlider(int value);
  void handleListenLevelBoostChecked(bool isOn);
  void handleTalkLevelBoostChecked(bool isOn);

protected:
  /// Makes the sections and rows the audio data's abilities call for.
  void createWidgets(OvQAudioData *audioData);
  /// A reported level on a row's slider: the marker, and the handle while
  /// isSliderValueUpdated() says so.
  void showLevel(int row, float level);
  /// Whether the row exists and is enabled.
  bool isRowActive(int row);
  /// The slider value of a level, to the nearest step.
  static int toSliderValue(float level);
  /// The level of a slider value.
  static float toLevel(int sliderValue);

  int myServerRecLevRow = -1;
  int myLocalVolRow = -1;
  int myLocalRecLevRow = -1;
  int myServerVolRow = -1;
  bool myIsWidgetsCreated = false;
  bool myIsServerVolNotReported = true;
  bool myIsServerRecLevNotReported = true;
  bool myIsUpdating = true;
  // Children of the box; null when their section or switch was not made.
  QLabel *myIncomingTitle = nullptr;
  QLabel *myOutgoingTitle = nullptr;
  QLabel *myListenBoostLabel = nullptr;
  QCheckBox *myListenBoostCheck = nullptr;
  QLabel *myTalkBoostLabel = nullptr;
  QCheckBox *myTalkBoostCheck = nullptr;
  /// Not owned.
  QPointer<OvQAudioData> myAudioData;
};

#endif // OVQAUDIOBOX_H
