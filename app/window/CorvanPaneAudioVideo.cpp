/*
 * Stacks camera pictures, their controls and an optional audio section in one vertical splitter
 * and shares the pane's height among them. The constructor creates the sections from the robot's
 * camera names; setRobotId later rebinds the same sections to another robot, showing or hiding
 * them as its data allows. layoutSplitter makes the first layout, from the preferences that
 * saveState writes or from preferred heights, and resizeEvent retries it until the pane is large
 * enough. The splitter's order is shared by mySectionKinds and the lists of sizes: entry i belongs
 * to splitter widget i, with the audio last.
 */
#include "CorvanPaneAudioVideo.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "OvQAssert.h"
#include "OvQAudioBox.h"
#include "OvQAudioData.h"
#include "OvQCameraBox.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraSliderBox.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQHBox.h"
#include "OvQMiniToolBarVideo.h"
#include "OvQPopupMenu.h"
#include "OvQRobotToolkit.h"
#include "OvQScrollView.h"
#include "OvQVideoControls.h"
#include "OvQVideoKeyToggleAxisHandler.h"
#include "OvQVideoStatusLabel.h"
#include "OvQVideoWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QHash>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>

#include <algorithm>

namespace
{
/// The audio section's least size when there are no cameras, and with them.
constexpr int AUDIO_MIN_WIDTH_ALONE = 75;
constexpr int AUDIO_MIN_HEIGHT = 22;

/// The splitter's sizes with the heights given per section widget, 0 for
/// every other section (a hidden one): one entry per section, in order.
QList<int> alignedSizes(QSplitter *splitter, const QHash<QWidget *, int> &heights)
{
  // Walks the splitter rather than the hash, because setSizes matches sizes to widgets by position
  // and a hash has no order. With picture, controls and audio sections and heights for the picture
  // (300) and the audio (80) only, the result is 300, 0, 80.
  QList<int> sizes;
  for (int i = 0; i < splitter->count(); ++i)
    sizes << heights.value(splitter->widget(i), 0);
  return sizes;
}
} // namespace

// ---- construction ----------------------------------------------------------------

CorvanPaneAudioVideo::CorvanPaneAudioVideo(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent,
                                           const char *name, Qt::WindowFlags flags)
  : CorvanMainSplitterPane(robotId, mainWindowPrefs, parent, name != nullptr ? name : "Camera Pane", flags, false)
{
  bool isReverseOrder = false;
  if (mainWindowPrefs != nullptr)
  {
    myWidth = std::max(0, mainWindowPrefs->paneWidth(CorvanMainWindow::AUDIO_VIDEO_PANE));
    isReverseOrder = mainWindowPrefs->isReverseCameraOrder();
  }
  // The qualified call disables just the widget itself; the override in this class also walks the
  // camera controls, which do not exist yet. The pane stays disabled until setRobotId gets an id
  // other than 0.
  QWidget::setEnabled(false);

  mySplitter = new QSplitter(Qt::Vertical, this);
  // Two pixels thinner than the style's handle but at least 1, so that the handle can still be
  // grabbed: 5 becomes 3, and 2 becomes 1.
  mySplitter->setHandleWidth(std::max(1, style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this) - 2));

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQCameraCollectionData *cameraCollection = toolkit->getCameraCollectionData();
  if (!OVQ_ASSERT(cameraCollection != NULL))
    return;

  QStringList cameraNames = cameraCollection->getCameraNames();
  // Reversed before the sections are built, so the splitter, myVideoControls and the settings
  // saved by position follow the reversed order too.
  if (isReverseOrder)
    std::reverse(cameraNames.begin(), cameraNames.end());
  for (const QString &cameraName : cameraNames)
  {
    // A camera with neither video nor camera data gets no section, so myVideoControls can be
    // shorter than the list of names and its indexes are not indexes into cameraNames.
    if (toolkit->getVideoData(cameraName) == nullptr && toolkit->getCameraData(cameraName) == nullptr)
      continue;
    auto *controls = new OvQVideoControls(robotId, cameraName, mainWindowPrefs, mySplitter, "VideoControls", myWidth);
    if (QWidget *videoWidget = controls->getVideoWidget())
    {
      // addWidget puts the widget at the end even when it is already a child of the splitter,
      // which fixes the order: picture first, then the controls of the same camera.
      // handleControlsVisibleChanged counts on that order.
      mySplitter->addWidget(videoWidget);
      mySplitter->setStretchFactor(mySplitter->indexOf(videoWidget), 1);
      ++myVideoCount;
      mySectionKinds << VIDEO_SECTION;
    }
    if (OvQScrollView *controlsBox = controls->getControlsContainer())
    {
      mySplitter->addWidget(controlsBox);
      const int index = mySplitter->indexOf(controlsBox);
      mySplitter->setStretchFactor(index, 1);
      // The operator cannot drag the controls down to nothing, while a picture keeps the
      // splitter's default and can be collapsed.
      mySplitter->setCollapsible(index, false);
      mySectionKinds << CONTROLS_SECTION;
    }
    if (OvQVideoWindow *videoWindow = controls->getVideoWindow())
      connect(videoWindow, SIGNAL(insufficientResources()), this, SLOT(handleInsufficientResources()));
    connect(controls, SIGNAL(controlsVisibleChanged(const QString &, bool)), this,
            SLOT(handleControlsVisibleChanged(const QString &, bool)));
    myVideoControls << controls;
  }

  // The command line may hide the audio ("-hide Audio").
  if (mainWindowPrefs == nullptr || !mainWindowPrefs->isHidden(QStringLiteral("Audio")))
    createAudioSection(robotId, !cameraNames.isEmpty());

  // A saved width lets the layout be tried at once. Without one, or if the pane is still too
  // small, resizeEvent does it later.
  if (myWidth > 0)
    layoutSplitter();
}

CorvanPaneAudioVideo::~CorvanPaneAudioVideo() = default;

void CorvanPaneAudioVideo::createAudioSection(int robotId, bool hasCameras)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQAudioData *audioData = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  // With no way to listen, talk or play auxiliary sounds no section is made. The other methods
  // therefore test myAudioSection or myAudioBox for null before they use them.
  if (audioData == nullptr ||
      !(audioData->isListeningSupported() || audioData->isTalkingSupported() || audioData->hasAuxSounds()))
    return;

  myAudioSection = new OvQScrollView(mySplitter, nullptr, Qt::WindowFlags(), true);
  // Must come after the camera sections: layoutSplitter takes the audio's size from the end of the
  // saved list and drops or appends the last entry on that assumption.
  mySplitter->addWidget(myAudioSection);
  const int index = mySplitter->indexOf(myAudioSection);
  mySplitter->setCollapsible(index, false);
  mySplitter->setStretchFactor(index, 1);
  myAudioSection->setWidgetResizable(true);
  myAudioSection->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  myAudioSection->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  myAudioSection->setMinimumSize(hasCameras ? 0 : AUDIO_MIN_WIDTH_ALONE, AUDIO_MIN_HEIGHT);

  auto *audioColumn = new OvQVBox();
  audioColumn->setMargin(0);
  myAudioBox = new OvQAudioBox(audioData, audioColumn);
  myAudioSection->setWidget(audioColumn);
  myAudioCount = 1;
  mySectionKinds << AUDIO_SECTION;
}

// ---- identity --------------------------------------------------------------------

int CorvanPaneAudioVideo::paneId() const
{
  return CorvanMainWindow::AUDIO_VIDEO_PANE;
}

QString CorvanPaneAudioVideo::caption() const
{
  // Judged by the sections that were built, not by what the current robot offers, so the caption
  // does not change when setRobotId hides a section. The letter after "&" is the keyboard
  // mnemonic.
  const bool hasVideo = !myVideoControls.isEmpty();
  const bool hasAudio = myAudioBox != nullptr;
  if (hasVideo && hasAudio)
    return tr("Audio/&Video");
  if (hasVideo)
    return tr("&Video");
  if (hasAudio)
    return tr("&Audio");
  return tr("No Audio/Video");
}

QString CorvanPaneAudioVideo::iconDir() const
{
  return QStringLiteral("camera/");
}

QString CorvanPaneAudioVideo::iconFile() const
{
  return QStringLiteral("camera.png");
}

bool CorvanPaneAudioVideo::isAvailable() const
{
  // Cameras alone decide: a pane that has just an audio section reports false here although
  // caption() names the audio.
  return !myVideoControls.isEmpty();
}

OvQVideoControls *CorvanPaneAudioVideo::findVideoControls(const QString &cameraName)
{
  for (OvQVideoControls *controls : myVideoControls)
  {
    if (controls != nullptr && controls->cameraName() == cameraName)
      return controls;
  }
  return nullptr;
}

// ---- the window's calls ----------------------------------------------------------

void CorvanPaneAudioVideo::setRobotId(int robotId)
{
  // Id 0 stands for no robot: the controls and the audio box are still rebound, but no section is
  // hidden, the splitter keeps its sizes and the pane ends up disabled. A toolkit has to exist for
  // id 0 as well, or the method stops here with only the id changed.
  myRobotId = robotId;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // Painting is held back until the new sizes are set, so the intermediate steps do not flicker.
  // The return above comes first on purpose of order: leaving after this line would keep the pane
  // from painting.
  setUpdatesEnabled(false);

  // Heights by section; the sections left out (hidden) get none.
  QHash<QWidget *, int> heights;
  for (OvQVideoControls *controls : myVideoControls)
  {
    controls->setRobotId(robotId);
    OvQMiniToolBarVideo *toolBar = controls->getToolBar();
    // Controls without a tool bar have no switch to turn them off, so they count as shown.
    bool isControlsShown = toolBar == nullptr || toolBar->isShowControlsOn();
    OvQVideoWindow *videoWindow = controls->getVideoWindow();
    QWidget *videoWidget = controls->getVideoWidget();
    const bool hasVideo = videoWindow != nullptr && videoWindow->videoData() != nullptr;
    if (!hasVideo)
    {
      if (robotId == 0)
        continue;
      if (videoWidget != nullptr)
        videoWidget->hide();
      isControlsShown = false;
    }
    else
    {
      // isVisibleTo asks whether the widget would show if the pane did, so a pane that is itself
      // hidden does not make its pictures look hidden. A picture coming back gets the height that
      // suits the present width first, because its height is used below as its proportion among
      // the pictures.
      if (!videoWidget->isVisibleTo(this))
      {
        videoWidget->resize(width(), controls->getVideoHeightForWidth(width()));
        resize(size());
      }
      videoWidget->show();
      heights.insert(videoWidget, videoWidget->height());
    }
    OvQScrollView *controlsBox = controls->getControlsContainer();
    if (robotId != 0 && controlsBox != nullptr)
    {
      if (!isControlsShown)
      {
        controlsBox->hide();
      }
      else
      {
        controlsBox->show();
        heights.insert(controlsBox, controlsBox->height());
      }
    }
  }

  if (myAudioBox != nullptr)
  {
    OvQAudioData *audioData = toolkit->getAudioData();
    myAudioBox->setAudioData(audioData);
    if (audioData != nullptr)
    {
      // A section shown already keeps the height the operator gave it.
      const int shownHeight = myAudioSection->isVisibleTo(this) ? myAudioSection->height() : 0;
      myAudioSection->show();
      // The larger height wins: with a whole height of 80, a section dragged to 120 keeps 120,
      // while one squeezed to 30 or just shown again gets 80.
      heights.insert(myAudioSection, std::max(shownHeight, audioHeight()));
    }
    else if (robotId != 0)
    {
      myAudioSection->hide();
    }
  }

  if (robotId != 0)
    mySplitter->setSizes(alignedSizes(mySplitter, showWholeControls(heights)));

  setUpdatesEnabled(true);
  if (robotId != 0)
    repaint();
  setEnabled(robotId != 0);
}

void CorvanPaneAudioVideo::setEnabled(bool isEnabled)
{
  QWidget::setEnabled(isEnabled);
  for (OvQVideoControls *controls : myVideoControls)
    controls->setEnabled(isEnabled);
}

void CorvanPaneAudioVideo::updateDetails(bool isVisible)
{
  for (OvQVideoControls *controls : myVideoControls)
    controls->setDetailsVisible(isVisible);
}

void CorvanPaneAudioVideo::setInitialFocus()
{
  // The first camera in the splitter's order gets the focus; the audio box gets it when there is
  // no such picture.
  QWidget *videoWidget = !myVideoControls.isEmpty() ? myVideoControls.first()->getVideoWidget() : nullptr;
  if (videoWidget != nullptr)
    videoWidget->setFocus();
  else if (myAudioBox != nullptr)
    myAudioBox->setFocus();
}

void CorvanPaneAudioVideo::setActions(OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions)
{
  for (OvQVideoControls *controls : myVideoControls)
  {
    if (!OVQ_ASSERT(controls != NULL))
      continue;
    controls->setActions(cameraActions, joystickActions);
  }
}

void CorvanPaneAudioVideo::handleInsufficientResources()
{
  if (CorvanMainWindow *window = CorvanMainWindow::findIt())
    window->showInsufficientResourcesMessage();
  else
    qWarning("CorvanPaneAudioVideo::handleInsufficientResources()");
}

void CorvanPaneAudioVideo::saveState()
{
  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
  if (mySplitter == nullptr || prefs == nullptr)
  {
    ovqAssertFailed("(mySplitter != NULL) && (mainWindowPrefs() != NULL)", __FILE__, __LINE__);
    return;
  }
  prefs->setVideoCount(myVideoCount);
  prefs->setAudioCount(myAudioCount);
  // Without a picture section just the counts are stored, and sizes saved earlier stay as they are
  // in the preferences.
  if (myVideoCount < 1)
    return;
  // One entry per section, with 0 for a hidden one, so the list's length tells layoutSplitter
  // whether it fits the sections of a later pane.
  const QList<int> sizes = mySplitter->sizes();
  logSplitterSizes(QStringLiteral("CorvanPaneAudioVideo::saveState()"), sizes);
  prefs->setAudioVideoSplitterSizes(sizes);
  const int count = std::min(myVideoCount, static_cast<int>(myVideoControls.size()));
  for (int i = 0; i < count; ++i)
  {
    OvQVideoControls *controls = myVideoControls.at(i);
    if (!OVQ_ASSERT(myVideoControls.at(i) != NULL))
      continue;
    // Keyed by position in myVideoControls, not by camera name; layoutSplitter reads the flags
    // back the same way.
    prefs->setControlsVisible(i, controls->isControlsVisible());
  }
}

// ---- layout ----------------------------------------------------------------------

int CorvanPaneAudioVideo::audioHeight() const
{
  // The box's height with the section's frame around it, so that it shows
  // whole.
  return myAudioBox != nullptr ? myAudioBox->height() + 2 * myAudioSection->frameWidth() : 0;
}

int CorvanPaneAudioVideo::controlsHeightForWidth(OvQVideoControls *controls, int width)
{
  OvQScrollView *controlsBox = controls != nullptr ? controls->getControlsContainer() : nullptr;
  if (controlsBox == nullptr)
    return 0;
  // QWidget::heightForWidth answers -1 when a widget's height does not depend on its width; the
  // size hint stands in for that and for 0.
  const int height = controlsBox->heightForWidth(width);
  return height > 0 ? height : controlsBox->sizeHint().height();
}

// Works on its own copy of the heights, in which a missing widget means a hidden section. For a
// splitter 706 high with handles of 3 and three sections, the room is 706 - 2 * 3 = 700. Controls
// that need 200 but come with 150 are raised to 200, the audio keeps its 80, and a single picture
// gets the remaining 420, so the sizes add up to the room exactly.
QHash<QWidget *, int> CorvanPaneAudioVideo::showWholeControls(QHash<QWidget *, int> heights) const
{
  // The splitter shares out any difference between the sizes it is given
  // and its height in proportion to the sizes: a section with a stale
  // height (hidden for a robot without that camera) would come back
  // squeezed. Every camera's controls get at least their whole height and
  // the audio its own; the pictures, which scale, take the rest.
  const int room = mySplitter->height() - mySplitter->handleWidth() * std::max(0, int(heights.size()) - 1);
  if (room <= MIN_LAYOUT_SIZE)
    return heights;
  QList<QWidget *> videoWidgets;
  // What the controls and the audio need to show whole. In contrast, fixed below is what they hold
  // now, including extra height the operator gave them.
  int wholeHeights = 0;
  for (OvQVideoControls *controls : myVideoControls)
  {
    QWidget *videoWidget = controls->getVideoWidget();
    if (videoWidget != nullptr && heights.contains(videoWidget))
      videoWidgets << videoWidget;
    QWidget *controlsBox = controls->getControlsContainer();
    if (controlsBox != nullptr && heights.contains(controlsBox))
    {
      const int wanted = controlsHeightForWidth(controls, width());
      heights[controlsBox] = std::max(heights.value(controlsBox), wanted);
      wholeHeights += wanted;
    }
  }
  if (myAudioSection != nullptr && heights.contains(myAudioSection))
    wholeHeights += audioHeight();

  int fixed = 0;
  for (auto entry = heights.cbegin(); entry != heights.cend(); ++entry)
  {
    if (!videoWidgets.contains(entry.key()))
      fixed += entry.value();
  }
  const int videoCount = static_cast<int>(videoWidgets.size());
  // With no picture to absorb the difference, or too little height even at the whole heights, the
  // sizes go back without adding up to the room, and the splitter shares out the difference
  // itself.
  if (videoCount == 0 || room - wholeHeights < videoCount * MIN_LAYOUT_SIZE)
    return heights;
  if (room - fixed < videoCount * MIN_LAYOUT_SIZE)
  {
    // No room for the pictures beside the heights kept: the controls and
    // the audio go back to their whole heights.
    for (OvQVideoControls *controls : myVideoControls)
    {
      QWidget *controlsBox = controls->getControlsContainer();
      if (controlsBox != nullptr && heights.contains(controlsBox))
        heights[controlsBox] = controlsHeightForWidth(controls, width());
    }
    if (myAudioSection != nullptr && heights.contains(myAudioSection))
      heights[myAudioSection] = audioHeight();
    fixed = wholeHeights;
  }
  // The pictures share the rest in the proportions they had.
  int videoSum = 0;
  // Counting at least 1 for each picture keeps the divisor above zero and gives a picture of
  // height 0 a part in the shares.
  for (QWidget *videoWidget : videoWidgets)
    videoSum += std::max(1, heights.value(videoWidget));
  int left = room - fixed;
  for (int i = 0; i < videoCount; ++i)
  {
    QWidget *videoWidget = videoWidgets.at(i);
    // Pictures of 300 and 100 sharing 420 get 420 * 300 / 400 = 315 and 105. The last takes what
    // is left instead of a computed share, so rounding loses no pixel: three equal pictures
    // sharing 100 get 33, 33 and 34.
    const int share = i + 1 < videoCount
                          ? (room - fixed) * std::max(1, heights.value(videoWidget)) / videoSum
                          : left;
    heights[videoWidget] = share;
    left -= share;
  }
  return heights;
}

QList<int> CorvanPaneAudioVideo::shrinkToFit(const QList<int> &sizes, int height) const
{
  // Takes the same number of pixels from each section. Sizes 300, 200, 100 for a height of 540 are
  // 60 over, so each loses 20: 280, 180, 80. A section no larger than the share is left alone
  // rather than brought to zero or below, so the result may still exceed the height; setSizes then
  // fits it to the splitter.
  QList<int> result = sizes;
  int sum = 0;
  for (int size : sizes)
    sum += size;
  const int sectionCount = static_cast<int>(mySectionKinds.size());
  if (sum <= height || sectionCount == 0)
    return result;
  const int share = (sum - height) / sectionCount;
  for (int &size : result)
  {
    if (size > share)
      size -= share;
  }
  return result;
}

void CorvanPaneAudioVideo::layoutSplitter()
{
  if (!OVQ_ASSERT(mySplitter != NULL))
    return;
  // Returns before myIsLayoutDone is set, so that the next resizeEvent tries again; sizes applied
  // to a pane this small would lose their proportions.
  if (width() <= MIN_LAYOUT_SIZE || height() <= MIN_LAYOUT_SIZE)
    return;
  myIsLayoutDone = true;

  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
  QList<int> savedSizes = prefs != nullptr ? prefs->audioVideoSplitterSizes() : QList<int>();
  const int savedAudioCount = prefs != nullptr ? prefs->audioCount() : 0;

  // The number of sections is the sole test here: sizes saved for other cameras are taken over if
  // the count agrees.
  if (!savedSizes.isEmpty() && savedSizes.size() == mySectionKinds.size())
  {
    mySplitter->setSizes(savedSizes);
  }
  else
  {
    int audioSize = 0;
    if (!savedSizes.isEmpty() && savedAudioCount == 1)
    {
      // The sizes were saved with an audio section last.
      if (myAudioSection != nullptr)
        audioSize = savedSizes.last();
      // Dropped even when this pane has no audio section, which lets the camera sizes be reused:
      // 300, 120, 60 saved with audio becomes 300, 120 and fits a pane with one picture and its
      // controls.
      savedSizes.removeLast();
    }
    if (audioSize == 0 && myAudioSection != nullptr)
      audioSize = audioHeight();

    QList<int> sizes;
    // Compares camera sections only. Sizes 300, 120 saved without audio fit a pane of three
    // sections that now has it, and the audio's height is appended below. In a pane with audio
    // alone both sides are 0, and the list becomes just the audio's size.
    if (savedSizes.size() == mySectionKinds.size() - myAudioCount)
    {
      sizes = savedSizes;
    }
    else
    {
      // Preferred heights for the width; a hidden section keeps 0, so that
      // every entry stays on its own section.
      QHash<QWidget *, int> heights;
      for (OvQVideoControls *controls : myVideoControls)
      {
        QWidget *videoWidget = controls->getVideoWidget();
        if (videoWidget != nullptr && videoWidget->isVisibleTo(this))
          heights.insert(videoWidget, controls->getVideoHeightForWidth(myWidth));
        OvQScrollView *controlsBox = controls->getControlsContainer();
        if (controlsBox != nullptr && controlsBox->isVisibleTo(this))
          heights.insert(controlsBox, controlsHeightForWidth(controls, myWidth));
      }
      sizes = alignedSizes(mySplitter, heights);
      // alignedSizes made an entry for the audio too, 0 because the hash has none; it goes, as the
      // real size is appended next.
      if (myAudioSection != nullptr)
        sizes.removeLast();
    }
    if (myAudioSection != nullptr)
      sizes << audioSize;
    mySplitter->setSizes(shrinkToFit(sizes, height()));
  }

  if (prefs != nullptr)
  {
    for (int i = 0; i < myVideoControls.size(); ++i)
      myVideoControls.at(i)->setControlsVisible(prefs->isControlsVisible(i));
  }
}

void CorvanPaneAudioVideo::handleControlsVisibleChanged(const QString &cameraName, bool isVisible)
{
  if (!OVQ_ASSERT(mySplitter != NULL))
    return;
  // Hiding needs no work: the splitter gives the room of a hidden section to the others.
  if (!isVisible)
    return;

  // Counts sections in splitter order up to and including the target camera's, so the last one
  // counted is its controls. With two cameras that each have a picture and controls, the second
  // gives a count of 4: its controls are at index 3 and its picture at 2.
  int sectionCount = 0;
  OvQVideoControls *target = nullptr;
  for (OvQVideoControls *videoControls : myVideoControls)
  {
    if (!OVQ_ASSERT(videoControls != NULL))
      continue;
    if (videoControls->getVideoWidget() != nullptr)
      ++sectionCount;
    if (videoControls->getControlsContainer() != nullptr)
      ++sectionCount;
    if (videoControls->cameraName() == cameraName)
    {
      target = videoControls;
      break;
    }
  }
  if (target == nullptr || target->getControlsContainer() == nullptr)
    return;
  const int targetIndex = sectionCount - 1;
  const int wantedHeight = controlsHeightForWidth(target, width());

  QList<int> splitterSizes = mySplitter->sizes();
  if (!OVQ_ASSERT((int)splitterSizes.count() > targetIndex))
    return;
  splitterSizes[targetIndex] = wantedHeight;
  // The section just above pays for the controls: a picture of 400 shrinks to 250 for controls of
  // 150. One that is not taller than the controls keeps its size, since subtracting would leave
  // nothing, and the splitter evens out the sum.
  if (targetIndex > 0 && splitterSizes.at(targetIndex - 1) > wantedHeight)
    splitterSizes[targetIndex - 1] -= wantedHeight;

  // Remembered so that only a section that was showing is shown again; one that setRobotId hid for
  // a robot without audio data stays hidden.
  const bool wasAudioShown = myAudioSection != nullptr && myAudioSection->isVisibleTo(this);
  mySplitter->setUpdatesEnabled(false);
  if (wasAudioShown)
    myAudioSection->hide();
  mySplitter->setSizes(splitterSizes);
  if (wasAudioShown)
    myAudioSection->show();
  mySplitter->setUpdatesEnabled(true);
  mySplitter->repaint();
}

// ---- widget events -----------------------------------------------------------------

void CorvanPaneAudioVideo::resizeEvent(QResizeEvent *event)
{
  const int newWidth = event->size().width();
  if (newWidth > WIDE_PANE_WIDTH)
    qDebug("CorvanPaneAudioVideo: The camera pane is being resized bigger than 400 pixels wide");
  // Stored before the layout, which computes the preferred heights from myWidth.
  myWidth = newWidth;
  if (!myIsLayoutDone && myWidth > 0)
    layoutSplitter();
  CorvanMainSplitterPane::resizeEvent(event);
}

void CorvanPaneAudioVideo::showEvent(QShowEvent *event)
{
  CorvanMainSplitterPane::showEvent(event);
  // Laid out anew once the show is over: events run while a parent still
  // walks its children to show them may delete one of those children.
  QMetaObject::invokeMethod(this, &CorvanPaneAudioVideo::relayoutVideoWidgets, Qt::QueuedConnection);
}

void CorvanPaneAudioVideo::relayoutVideoWidgets()
{
  // Lets pending layout work finish first, so that the sizes read below are the settled ones.
  QCoreApplication::processEvents();
  // The video widgets lay themselves out anew from nothing. Events run in
  // between, so a widget may go (with its robot) before its turn.
  QList<QPointer<QWidget>> videoWidgets;
  for (OvQVideoControls *controls : myVideoControls)
  {
    if (controls != nullptr && controls->getVideoWidget() != nullptr)
      videoWidgets << controls->getVideoWidget();
  }
  for (const QPointer<QWidget> &videoWidget : videoWidgets)
  {
    if (videoWidget.isNull())
      continue;
    const QSize size = videoWidget->size();
    // A resize to the size a widget already has changes nothing, so it goes through 0 x 0, and
    // events are handled after each step to let it take effect. The size is read beforehand, and
    // the pointer is tested again afterwards because those events may have deleted the widget.
    videoWidget->resize(0, 0);
    QCoreApplication::processEvents();
    if (videoWidget.isNull())
      continue;
    videoWidget->resize(size);
    QCoreApplication::processEvents();
  }
}
