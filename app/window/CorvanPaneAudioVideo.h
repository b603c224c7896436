#ifndef CORVANPANEAUDIOVIDEO_H
#define CORVANPANEAUDIOVIDEO_H

#include "CorvanMainSplitterPane.h"

#include <QHash>
#include <QList>
#include <QString>

class OvQActionsCamera;
class OvQActionsJoystick;
class OvQAudioBox;
class OvQScrollView;
class OvQVideoControls;
class QResizeEvent;
class QShowEvent;
class QSplitter;

/// The main window's camera pane (pane 2): the current robot's cameras and
/// its audio levels, stacked in one vertical splitter. Each camera gives a
/// video section and a controls section (OvQVideoControls); a robot with
/// audio adds the audio box last:
///
///   video "front", controls "front", video "rear", controls "rear", audio
///
/// The sections are made once, for the robot of construction (cameras in
/// the server's order, or last to first with the preferences' reverse
/// order); setRobotId() only moves them to the same positions of another
/// robot and shows or hides them. The window calls setRobotId() itself: the
/// pane does not follow the current robot.
///
/// The splitter is laid out once, at the first real size (or at
/// construction when the preferences remember the pane's width): from the
/// saved sizes when they still fit the sections, else from the sections'
/// preferred heights shrunk into the pane. saveState() writes the sizes and
/// which controls are open back into the preferences. Opening a camera's
/// controls gives them their height, taken from the video above when that
/// is taller.
///
/// Camera names come from the robot's server; the sections show them as
/// plain text. The preferences are not owned. GUI thread only.
class CorvanPaneAudioVideo : public CorvanMainSplitterPane
{
  Q_OBJECT

public:
  /// What a splitter section holds.
  enum SectionKind
  {
    VIDEO_SECTION = 0,
    CONTROLS_SECTION = 1,
    AUDIO_SECTION = 2
  };
  /// The splitter is laid out only for a pane larger than this both ways.
  static constexpr int MIN_LAYOUT_SIZE = 50;
  /// Wider than this, a resize is reported on the debug channel.
  static constexpr int WIDE_PANE_WIDTH = 400;

  /// A null name gives "Camera Pane". The pane starts disabled.
  CorvanPaneAudioVideo(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent = nullptr,
                       const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanPaneAudioVideo() override;

  CorvanPaneAudioVideo(const CorvanPaneAudioVideo &) = delete;
  CorvanPaneAudioVideo &operator=(const CorvanPaneAudioVideo &) = delete;

  /// 2.
  int paneId() const override;
  /// "Audio/&Video", "&Video", "&Audio" or "No Audio/Video" by what it holds.
  QString caption() const override;
  QString iconDir() const override;
  QString iconFile() const override;
  /// True when there is at least one camera.
  bool isAvailable() const override;
  /// Stores the section counts, the splitter's sizes and which controls are
  /// open in the preferences.
  void saveState() override;

  /// Hands both action sets to every camera's tool bar.
  virtual void setActions(OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions);
  /// The first camera of exactly that name; null when none.
  virtual OvQVideoControls *findVideoControls(const QString &cameraName);

  /// Lays the splitter out for the pane's size (see the class).
  void layoutSplitter();
  /// When the sizes sum to more than the height, takes the excess divided
  /// by the number of sections from every size larger than that share.
  QList<int> shrinkToFit(const QList<int> &sizes, int height) const;
  /// The heights by section widget for the sections shown, made to fill
  /// the splitter with every camera's controls and the audio whole, the
  /// pictures taking the rest (as far as the pane has room for them).
  QHash<QWidget *, int> showWholeControls(QHash<QWidget *, int> heights) const;

  QSplitter *splitter() const { return mySplitter; }
  QList<OvQVideoControls *> videoControls() const { return myVideoControls; }
  /// Null without audio.
  OvQAudioBox *audioBox() const { return myAudioBox; }
  /// The audio box's section; null without audio.
  OvQScrollView *audioSection() const { return myAudioSection; }
  QList<int> sectionKinds() const { return mySectionKinds; }
  int videoCount() const { return myVideoCount; }
  int audioCount() const { return myAudioCount; }
  bool isLayoutDone() const { return myIsLayoutDone; }

public slots:
  void setRobotId(int robotId) override;
  void setInitialFocus() override;
  /// Enables the pane and every camera's controls alike.
  virtual void setEnabled(bool isEnabled);
  /// A camera's controls were opened or closed.
  virtual void handleControlsVisibleChanged(const QString &cameraName, bool isVisible);
  /// A video window lacks system resources: the main window tells the user.
  virtual void handleInsufficientResources();

protected:
  void updateDetails(bool isVisible) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  /// Shrinks every video widget to nothing and back, with events run in
  /// between, so that each lays itself out anew.
  void relayoutVideoWidgets();

  /// The preferred height of a camera's controls section for the width.
  static int controlsHeightForWidth(OvQVideoControls *controls, int width);
  /// The audio box's height within its section; 0 without audio.
  int audioHeight() const;

private:
  void createAudioSection(int robotId, bool hasCameras);

  int myWidth = 0;
  QList<int> mySectionKinds;
  int myVideoCount = 0;
  int myAudioCount = 0;
  bool myIsLayoutDone = false;
  QSplitter *mySplitter = nullptr; // child of the pane
  QList<OvQVideoControls *> myVideoControls; // children of the splitter
  OvQScrollView *myAudioSection = nullptr;  // in the splitter; null without audio
  OvQAudioBox *myAudioBox = nullptr;        // in the audio section
};

#endif // CORVANPANEAUDIOVIDEO_H
