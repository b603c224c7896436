/*
 * Turns the frames of one camera into a painted, scaled picture and relays the user's input as
 * signals. Data flows one way: the shared timer's tick copies and decodes a new frame into
 * myImage, a paint scales it into the back buffer myBuffer, and the buffer goes to the screen.
 * Showing, hiding and changing the data pause or resume production, so frames arrive only for a
 * window that can be seen. Sizes come from a preset, from the size popup or from a plain resize,
 * and resizeEvent() brings the mode, the popup marks and the back buffer in line with the real
 * size.
 */
#include "OvQVideoWindow.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQInputCodes.h"
#include "OvQKeyRepeats.h"
#include "OvQPopupMenu.h"
#include "OvQVideoData.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWheelEvent>

// Indexed by VideoSize, so the order must follow the enum. The presets are all 4:3, which matches
// the 0.75 that heightForWidth() assumes before a frame is known.
const QSize OvQVideoWindow::ourVideoSizes[VIDEO_SIZE_COUNT] = {
  QSize(80, 60), QSize(160, 120), QSize(320, 240), QSize(640, 480), QSize(1280, 960), QSize(0, 0)};

// A guarded pointer: it turns null when the application deletes the timer, so refreshTimer() never
// hands out a dangling one.
QPointer<QTimer> OvQVideoWindow::ourRefreshTimer;

namespace {

const char *const REFRESH_TIMER_NAME = "VideoRefreshTimer";
const char *const SIZE_TIMER_NAME = "VideoSizeTimer";

// With this policy a layout takes sizeHint() as the only size, which for a preset is its entry in
// the table.
QSizePolicy fixedPolicy()
{
  return QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSizePolicy freePolicy()
{
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag layouts would not ask heightForWidth() at all.
  policy.setHeightForWidth(true);
  return policy;
}

} // namespace

OvQVideoWindow::OvQVideoWindow(OvQVideoData *videoData, QWidget *parent, const char *name,
                               Qt::WindowFlags flags, VideoSize size, int customWidth, bool isResizable)
  : QWidget(parent, flags),
    OvQSystemEventFunctorImpl(this),
    myVideoSize(VIDEO_CUSTOM),
    mySizeTimer(nullptr),
    myBufferTimer(nullptr),
    mySizePolicy(freePolicy()),
    myIsResizable(isResizable),
    myIsFocusFrameShown(true),
    myIsAxesShown(false),
    myIsBorderShown(false),
    myBorderColor(Qt::black),
    myKeyRepeats(new OvQKeyRepeats(this))
{
  // Key events take a detour: the key handlers feed myKeyRepeats, and its signals come back out
  // here as the window's own.
  QObject::connect(myKeyRepeats, &OvQKeyRepeats::keyPressed, this, &OvQVideoWindow::keyPressed);
  QObject::connect(myKeyRepeats, &OvQKeyRepeats::keyReleased, this, &OvQVideoWindow::keyReleased);
  myFrameSize = QSize(0, 0);
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));

  // The frame's pixmap comes with the first decoded frame; the frame's size
  // is read from the data under its lock whenever it is needed.
  myBuffer = QPixmap(width(), height());
  // A window without area gives a null pixmap too, so only a failure at a real size counts as a
  // shortage.
  if (myBuffer.isNull() && width() > 0 && height() > 0)
  {
    qDebug("OvQVideoWindow::ctor() not enough memory to complete the operation.");
    reportInsufficientResources();
  }

  // The window paints every pixel itself.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);

  // Connecting does not start the timer; setVideoData() does that once there is data to follow.
  QObject::connect(refreshTimer(), SIGNAL(timeout()), this, SLOT(refreshVideoData()));

  if (myIsResizable)
  {
    mySizeTimer = new QTimer(this);
    mySizeTimer->setObjectName(QString::fromLatin1(SIZE_TIMER_NAME));
    qDebug("OvQVideoWindow::init() created QTimer: name = %s, id = %i", SIZE_TIMER_NAME,
           mySizeTimer->timerId());
    QObject::connect(mySizeTimer, SIGNAL(timeout()), this, SLOT(updateResizable()));
  }

  // The data first: a camera that already holds a frame gives the window
  // its height for a width from the start.
  setFocusPolicy(Qt::StrongFocus);
  // Virtual calls made from a constructor reach this class's versions, not a subclass's overrides.
  // Null data returns at once here, as myVideoData is still null.
  setVideoData(videoData);

  setVideoSize(size);
  if (size == VIDEO_CUSTOM && customWidth > 0)
  {
    // Starts at that width; a resizable window is freed again when the size
    // timer fires.
    setPolicy(fixedPolicy());
    // For example, a customWidth of 400 gives 400 x 300 before the first frame, and 400 x 225 when
    // the data already holds a 1280 x 720 frame.
    resize(customWidth, heightForWidth(customWidth));
    setMinimumSize(10, heightForWidth(10));
  }
}

OvQVideoWindow::~OvQVideoWindow()
{
  if (mySizeTimer != nullptr)
  {
    qDebug("OvQVideoWindow::dtor timer %s id = %i", SIZE_TIMER_NAME, mySizeTimer->timerId());
    // The timer is a child of the window, so Qt deletes it; it must not be deleted here as well.
    mySizeTimer->stop();
  }
}

QTimer *OvQVideoWindow::refreshTimer()
{
  if (ourRefreshTimer.isNull())
  {
    // Owned by the application, not by the window that happens to be first,
    // so that it serves every window for the life of the process.
    ourRefreshTimer = new QTimer(QCoreApplication::instance());
    ourRefreshTimer->setObjectName(QString::fromLatin1(REFRESH_TIMER_NAME));
    qDebug("OvQVideoWindow::init() created QTimer: name = %s, id = %i", REFRESH_TIMER_NAME,
           ourRefreshTimer->timerId());
  }
  return ourRefreshTimer;
}

int OvQVideoWindow::robotId() const
{
  return myVideoData.isNull() ? 0 : myVideoData->robotId();
}

OvQVideoData *OvQVideoWindow::videoData()
{
  return myVideoData.data();
}

// Swaps the camera in a fixed order: pause the old data, take over the new one, drop what was
// decoded from the old one, then set production by visibility.
void OvQVideoWindow::setVideoData(OvQVideoData *videoData)
{
  // Setting the same data again must not pause it or throw away its last frame.
  if (videoData == myVideoData.data())
    return;

  if (!myVideoData.isNull())
  {
    if (myVideoData->getSource() != nullptr)
      myVideoData->pauseVideo();
  }
  else if (videoData != nullptr)
  {
    // Reached when the window goes from no data to some. The timer is shared, so another window
    // may have started it already, and starting it again would restart its interval. It is not
    // stopped on detaching; ticks then return early in refreshVideoData().
    QTimer *timer = refreshTimer();
    if (!timer->isActive())
      timer->start(REFRESH_MSECS);
  }

  myVideoData = videoData;
  // The last frame belongs to the previous camera; the height for a width
  // is this camera's from now on.
  myImage = QPixmap();
  const QSize frameSize = videoData != nullptr ? videoData->frameSize() : QSize(0, 0);
  // Layouts are told only of a real change. Going from 640 x 480 to 1280 x 720, for instance,
  // lowers the height for a width of 320 from 240 to 180.
  if (frameSize != myFrameSize)
  {
    myFrameSize = frameSize;
    updateGeometry();
  }

  if (videoData != nullptr && videoData->getSource() != nullptr)
  {
    // Three cases: a window hidden in its own right, or through a parent inside its top-level
    // window, is paused; one on the screen is resumed. One that merely waits for its top-level
    // window to be shown is left alone, since showEvent() will resume it.
    if (!isVisibleTo(window()))
      videoData->pauseVideo();
    else if (isVisible())
      videoData->resumeVideo();
  }
  update();
}

QString OvQVideoWindow::cameraName()
{
  return myVideoData.isNull() ? QString() : myVideoData->cameraName();
}

OvQVideoWindow::VideoSize OvQVideoWindow::videoSize()
{
  return myVideoSize;
}

bool OvQVideoWindow::isFocusFrameShown()
{
  return myIsFocusFrameShown;
}

void OvQVideoWindow::setFocusFrameShown(bool isShown)
{
  myIsFocusFrameShown = isShown;
}

bool OvQVideoWindow::isAxesShown()
{
  return myIsAxesShown;
}

void OvQVideoWindow::setAxesShown(bool isShown)
{
  if (isShown == myIsAxesShown)
    return;
  myIsAxesShown = isShown;
  update();
}

bool OvQVideoWindow::isBorderShown()
{
  return myIsBorderShown;
}

void OvQVideoWindow::setBorderShown(bool isShown)
{
  if (isShown == myIsBorderShown)
    return;
  myIsBorderShown = isShown;
  update();
}

void OvQVideoWindow::setBorderColor(const QColor &color)
{
  myBorderColor = color;
}

bool OvQVideoWindow::isKeyAutoRepeat()
{
  return myKeyRepeats->isAutoRepeat();
}

int OvQVideoWindow::keyPressState()
{
  return myKeyRepeats->pressState();
}

// ---- sizes --------------------------------------------------------------------

OvQVideoWindow::VideoSize OvQVideoWindow::findVideoSize(int width, int height)
{
  // Stops before VIDEO_CUSTOM, whose 0 x 0 is no preset. 320 x 240 gives VIDEO_MEDIUM, while 320 x
  // 200 matches no entry and falls through to VIDEO_CUSTOM.
  for (int index = VIDEO_POSTAGE; index < VIDEO_CUSTOM; ++index)
  {
    if (ourVideoSizes[index].width() == width && ourVideoSizes[index].height() == height)
      return static_cast<VideoSize>(index);
  }
  return VIDEO_CUSTOM;
}

QSize OvQVideoWindow::getVideoSizeDimensions(VideoSize size)
{
  // Guards the table access: a value outside the enum gets the 0 x 0 entry.
  if (size < VIDEO_POSTAGE || size > VIDEO_CUSTOM)
    return ourVideoSizes[VIDEO_CUSTOM];
  return ourVideoSizes[size];
}

void OvQVideoWindow::resize(int width, int height)
{
  QWidget::resize(width, height);
}

QSize OvQVideoWindow::sizeHint() const
{
  if (myVideoSize == VIDEO_CUSTOM)
  {
    // A window not laid out yet is often tiny (Qt starts a child at 100 x 30), and hinting that
    // size would keep it tiny. From 80 x 60 upwards the hint follows the current width, so 400
    // wide gives 400 x 300 for a 4:3 frame.
    if (width() < 80 || height() < 60)
      return QSize(320, 240);
    return QSize(width(), heightForWidth(width()));
  }
  return getVideoSizeDimensions(myVideoSize);
}

QSize OvQVideoWindow::minimumSizeHint() const
{
  // Layouts prefer an explicit minimumSize() to this hint, so the minimum width of 10 set for a
  // custom size still lets the window shrink below it.
  return sizeHint();
}

QSizePolicy OvQVideoWindow::sizePolicy() const
{
  return mySizePolicy;
}

int OvQVideoWindow::heightForWidth(int width) const
{
  // Asked of the data each time: its frame may have come (or changed size)
  // since the window last decoded one.
  const QSize frameSize = myVideoData.isNull() ? QSize(0, 0) : myVideoData.data()->frameSize();
  // The check also keeps the division from a zero width. A 1280 x 720 frame gives 225 for a width
  // of 400, and 5 for a width of 10 (5.625 truncated).
  if (frameSize.width() > 0)
    return static_cast<int>(width * (static_cast<double>(frameSize.height()) / frameSize.width()));
  return static_cast<int>(width * 0.75);
}

void OvQVideoWindow::setPolicy(const QSizePolicy &policy)
{
  // Kept twice on purpose: QWidget::sizePolicy() is not virtual, so layouts read QWidget's copy
  // while callers of this class read mySizePolicy. Setting only one would let them drift apart.
  mySizePolicy = policy;
  QWidget::setSizePolicy(policy);
}

// Sets the mode, the policy and the minimum together, since sizeHint() depends on the mode and
// layouts combine all three. A value outside the enum is reported and changes nothing.
void OvQVideoWindow::setVideoSize(OvQVideoWindow::VideoSize size)
{
  if (size < VIDEO_POSTAGE || size > VIDEO_CUSTOM)
  {
    ovqAssertFailed("size >= VIDEO_POSTAGE && size <= VIDEO_CUSTOM", __FILE__, __LINE__);
    return;
  }
  myVideoSize = size;
  if (size == VIDEO_CUSTOM)
  {
    // No new size is chosen for a custom window: it stays as large as it is, and only the policy
    // and the lower limit change.
    setPolicy(freePolicy());
    setMinimumSize(10, heightForWidth(10));
  }
  else
  {
    const QSize dimensions = ourVideoSizes[size];
    setPolicy(fixedPolicy());
    resize(dimensions.width(), dimensions.height());
    setMinimumSize(dimensions);
  }
  updateGeometry();
  if (myIsResizable && mySizeTimer != nullptr)
  {
    // Starting a running timer restarts it, so a second preset chosen within the 500 ms gets its
    // full time.
    mySizeTimer->setSingleShot(true);
    mySizeTimer->start(SIZE_FIX_MSECS);
  }
}

void OvQVideoWindow::updateResizable()
{
  if (!myIsResizable)
    return;
  // Only the limits are loosened; myVideoSize stays at the preset until resizeEvent() sees a size
  // that is none.
  setMinimumSize(10, heightForWidth(10));
  setPolicy(freePolicy());
  updateGeometry();
}

// ---- size popup ---------------------------------------------------------------

OvQPopupMenu *OvQVideoWindow::addVideoSizeMenu(QMenu *menu, int index, bool hasCustom)
{
  if (!OVQ_ASSERT(menu != NULL))
    return nullptr;
  // A menu without a parent keeps the popup itself, so that it is not left
  // without an owner.
  QWidget *owner = menu->parentWidget() != nullptr ? menu->parentWidget() : menu;
  OvQPopupMenu *popup = createVideoSizePopup(owner, hasCustom);
  popup->setTitle(tr("&Video Size"));
  const QList<QAction *> items = menu->actions();
  // A null action makes insertMenu() append. In a menu of three items, index 1 puts the popup
  // before the second one, while 3 or -1 puts it at the end.
  QAction *before = (index >= 0 && index < items.size()) ? items.at(index) : nullptr;
  menu->insertMenu(before, popup);
  return popup;
}

OvQPopupMenu *OvQVideoWindow::createVideoSizePopup(QWidget *parent, bool hasCustom)
{
  OvQPopupMenu *popup = new OvQPopupMenu(parent, "videoSizePopup");
  const QString texts[VIDEO_SIZE_COUNT] = {tr("&Postage"), tr("&Small"), tr("&Medium"),
                                           tr("&Large"),   tr("&Jumbo"), tr("&Custom")};
  // VIDEO_CUSTOM is the last id, so leaving it out just ends the loop one earlier, with ids 0 to
  // 4.
  const int count = hasCustom ? VIDEO_SIZE_COUNT : VIDEO_CUSTOM;
  for (int id = 0; id < count; ++id)
  {
    QAction *item = popup->addAction(texts[id]);
    // The id travels as the action's data: the triggered handler reads the chosen size from it,
    // and popupItem() finds the action by it.
    item->setData(id);
    item->setCheckable(true);
    item->setChecked(id == myVideoSize);
  }
  // Passing this as the context ends the connection with the window, so a popup that lives longer
  // cannot call into a deleted one.
  QObject::connect(popup, &QMenu::triggered, this, [this](QAction *item) {
    // The menu toggled the item's mark itself; the marks follow the sizes
    // only, as handleVideoSizeChange() sets them.
    item->setChecked(!item->isChecked());
    handleVideoSizeChange(item->data().toInt());
  });
  QObject::connect(popup, SIGNAL(destroyed()), this, SLOT(handleVideoSizePopupDestroyed()));
  myVideoSizePopup = popup;
  return popup;
}

void OvQVideoWindow::handleVideoSizePopupDestroyed()
{
  myVideoSizePopup = nullptr;
}

QAction *OvQVideoWindow::popupItem(int id) const
{
  // Null is a normal answer, without a popup or when it was made without the custom item;
  // setPopupItemChecked() then does nothing.
  if (myVideoSizePopup.isNull())
    return nullptr;
  const QList<QAction *> items = myVideoSizePopup->actions();
  for (QAction *item : items)
  {
    if (item->data().toInt() == id)
      return item;
  }
  return nullptr;
}

void OvQVideoWindow::setPopupItemChecked(int id, bool isChecked)
{
  if (QAction *item = popupItem(id))
    item->setChecked(isChecked);
}

void OvQVideoWindow::handleVideoSizeChange(int id)
{
  // Choosing the current size again changes nothing; the triggered handler has already put its
  // mark back.
  if (id == myVideoSize)
    return;
  if (id < VIDEO_POSTAGE || id > VIDEO_CUSTOM)
    return;
  // Read before setVideoSize() overwrites it, as the old mark has to be cleared afterwards.
  const VideoSize previous = myVideoSize;
  setVideoSize(static_cast<VideoSize>(id));
  // The marks are set here and not left to resizeEvent(), which touches them only for resizable
  // windows and does not run when a change to custom leaves the size as it is.
  setPopupItemChecked(previous, false);
  setPopupItemChecked(id, true);
}

// ---- frames and painting ------------------------------------------------------

void OvQVideoWindow::refreshVideoData()
{
  // Each tick reaches every connected window, so most of the time this is a cheap way out.
  if (myVideoData.isNull() || !myVideoData->isNewFrame())
    return;

  // The bytes are copied under the data's lock and decoded after it, so the
  // loop thread's next frame never waits for the decoding.
  QByteArray bytes;
  QByteArray format;
  int frameWidth = 0;
  int frameHeight = 0;
  // There is no return between beginRead() and endRead(), so the lock is released on every path.
  // Unusable data shows afterwards as empty bytes.
  myVideoData->beginRead();
  myVideoData->getSize(&frameWidth, &frameHeight);
  const int length = myVideoData->getBufferLength();
  if (frameWidth > 0 && frameHeight > 0 && length > 0)
  {
    // This constructor makes a deep copy; a pointer into the data's buffer would not hold once the
    // lock is released.
    bytes = QByteArray(myVideoData->getBuffer(), length);
    format = QByteArray(myVideoData->getFormat());
  }
  myVideoData->endRead();
  if (bytes.isEmpty())
    return;

  // Decoded into a local pixmap first, so that a damaged frame leaves the last good picture in
  // myImage.
  QPixmap decoded;
  if (!decoded.loadFromData(reinterpret_cast<const uchar *>(bytes.constData()),
                            static_cast<uint>(bytes.size()), format.constData(), Qt::ThresholdDither))
    return;
  myImage = decoded;
  const QSize frameSize(frameWidth, frameHeight);
  if (frameSize != myFrameSize)
  {
    // Layouts learn that the height for a width changed.
    myFrameSize = frameSize;
    updateGeometry();
  }
  // update() only schedules a paint, and Qt merges several requests into one.
  update();
}

// Paints the whole window whatever part was asked for, going through the back buffer so that the
// overlays and the frame reach the screen together.
void OvQVideoWindow::paintEvent(QPaintEvent *event)
{
  const QRect eventRect = event->rect();
  if (eventRect.left() > eventRect.right() || eventRect.top() > eventRect.bottom())
    return;

  const int w = width();
  const int h = height();
  // A frame not decoded yet (or not decodable) leaves the back buffer as it
  // is: the window shows black until there is one.
  if (!myVideoData.isNull() && myVideoData->hasFrame() && !myImage.isNull() && !myBuffer.isNull()
      && myBuffer.width() != 0)
  {
    // The buffer has the window's size because resizeEvent() makes it anew each time, so buffer
    // and window share coordinates.
    QPainter bufferPainter(&myBuffer);
    // The whole frame onto the whole window; the aspect ratio is not kept.
    bufferPainter.drawPixmap(QRect(0, 0, w, h), myImage, myImage.rect());
    bufferPainter.setBrush(Qt::NoBrush);
    const QRect frameRect(0, 0, w - 1, h - 1);
    if (myIsBorderShown)
    {
      bufferPainter.setPen(QPen(myBorderColor, 3, Qt::SolidLine));
      // The rectangle ends two pixels short so that the thick pen stays inside. At a width of 320
      // its right line is centred on column 318, and the 3-pixel pen reaches 319, the last column.
      bufferPainter.drawRect(frameRect.adjusted(0, 0, -1, -1));
    }
    // Drawn after the border on the same rectangle with the same pen width, so the focus frame
    // covers the border while the window has the focus.
    if (myIsFocusFrameShown && hasFocus())
    {
      bufferPainter.setPen(
        QPen(QApplication::palette().color(QPalette::Active, QPalette::Highlight), 3, Qt::SolidLine));
      bufferPainter.drawRect(frameRect.adjusted(0, 0, -1, -1));
    }
    if (myIsAxesShown)
    {
      // Integer halves: a 320 x 240 window gets its axes at column 159 and row 119.
      const int cx = (w - 1) / 2;
      const int cy = (h - 1) / 2;
      bufferPainter.setPen(QPen(Qt::red, 1, Qt::SolidLine));
      bufferPainter.drawLine(cx, 0, cx, h - 1);
      bufferPainter.drawLine(0, cy, w - 1, cy);
    }
    // The painter must let go of the pixmap before it is drawn onto the window.
    bufferPainter.end();

    QPainter windowPainter(this);
    windowPainter.drawPixmap(0, 0, myBuffer, 0, 0, w, h);
    return;
  }

  QPainter windowPainter(this);
  // Qt does not clear the background of this window, because of the attributes set in the
  // constructor, so every pixel has to be filled here.
  windowPainter.fillRect(QRect(0, 0, w, h), palette().color(QPalette::Window));
}

void OvQVideoWindow::resizeEvent(QResizeEvent *event)
{
  const QSize newSize = event->size();
  // The new pixmap's content is undefined until the next paint draws the full frame into it.
  myBuffer = QPixmap(newSize);
  if (myBuffer.isNull() && newSize.width() > 0 && newSize.height() > 0)
  {
    qDebug("OvQVideoWindow::resizeEvent() not enough memory to complete the operation.");
    reportInsufficientResources();
  }
  if (myIsResizable)
  {
    const VideoSize oldSize = findVideoSize(event->oldSize().width(), event->oldSize().height());
    const VideoSize currentSize = findVideoSize(newSize.width(), newSize.height());
    // Moves the mark with the real size: dragging from 320 x 240 to 400 x 300 clears Medium and
    // checks Custom. Between two custom sizes there is nothing to move.
    if (oldSize != currentSize && !myVideoSizePopup.isNull())
    {
      setPopupItemChecked(oldSize, false);
      setPopupItemChecked(currentSize, true);
    }
    // From here on sizeHint() follows the window's width instead of pulling it back to the preset.
    if (currentSize == VIDEO_CUSTOM)
      myVideoSize = VIDEO_CUSTOM;
    updateGeometry();
  }
  QWidget::resizeEvent(event);
}

void OvQVideoWindow::reportInsufficientResources()
{
  // Posted rather than emitted, so the signal comes from the event loop and not from inside the
  // constructor or a resize; receivers connected right after construction still get it. Qt deletes
  // the posted event, so it must come from new.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(INSUFFICIENT_RESOURCES_SIGNAL_ID));
}

void OvQVideoWindow::customEvent(QEvent *event)
{
  if (event == nullptr)
  {
    ovqAssertFailed("event != NULL", __FILE__, __LINE__);
    return;
  }
  // Events of another kind, or with another signal id, go on to QWidget.
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent != nullptr && signalEvent->getSignalId() == INSUFFICIENT_RESOURCES_SIGNAL_ID)
  {
    emit insufficientResources();
    return;
  }
  QWidget::customEvent(event);
}

// ---- visibility and production ------------------------------------------------

void OvQVideoWindow::showEvent(QShowEvent *event)
{
  if (!myVideoData.isNull() && myVideoData->getSource() != nullptr)
    myVideoData->resumeVideo();
  QWidget::showEvent(event);
  emit shown();
  // Only the first show makes the timer. From then on handleBufferTimeout() rearms it, through
  // later hides and shows too.
  if (myBufferTimer == nullptr)
  {
    myBufferTimer = new QTimer(this);
    myBufferTimer->setSingleShot(true);
    QObject::connect(myBufferTimer, SIGNAL(timeout()), this, SLOT(handleBufferTimeout()));
    myBufferTimer->start(FIRST_BUFFER_RENEW_MSECS);
  }
}

void OvQVideoWindow::hideEvent(QHideEvent *event)
{
  QWidget::hideEvent(event);
  // Qt may also send a hide event when the window system minimizes the window, and production
  // pauses then as well.
  if (!myVideoData.isNull() && myVideoData->getSource() != nullptr)
    myVideoData->pauseVideo();
}

void OvQVideoWindow::handleBufferTimeout()
{
  // While production is paused the pixmaps stay as they are, but the timer below is rearmed all
  // the same.
  if (!myVideoData.isNull() && !myVideoData->isPaused())
  {
    // Fresh copies, so that long-lived pixmaps do not pin their first
    // allocation for the life of the window.
    myImage = myImage.copy();
    myBuffer = myBuffer.copy();
    updateGeometry();
  }
  if (myBufferTimer != nullptr)
  {
    myBufferTimer->setSingleShot(true);
    // Replaces the first, short interval by the regular one of 300000 ms, which is five minutes.
    myBufferTimer->start(BUFFER_RENEW_MSECS);
  }
}

// ---- input relay --------------------------------------------------------------

void OvQVideoWindow::mousePressEvent(QMouseEvent *event)
{
  // QWidget's handler marks the event as ignored, so accept() has to come after it; the other way
  // round the event would travel on to the parent. The release, move and wheel handlers rely on
  // the same order.
  QWidget::mousePressEvent(event);
  emit mousePressed(event->position().toPoint(), OvQInputCodes::mouseState(event),
                    OvQInputCodes::mouseButton(event));
  event->accept();
}

void OvQVideoWindow::mouseReleaseEvent(QMouseEvent *event)
{
  QWidget::mouseReleaseEvent(event);
  emit mouseReleased(event->position().toPoint(), OvQInputCodes::mouseState(event),
                     OvQInputCodes::mouseButton(event));
  event->accept();
}

void OvQVideoWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
  // QWidget's version calls the virtual mousePressEvent(), so the second press is also reported as
  // mousePressed, ahead of mouseDoubleClicked.
  QWidget::mouseDoubleClickEvent(event);
  emit mouseDoubleClicked(event->position().toPoint(), OvQInputCodes::mouseState(event),
                          OvQInputCodes::mouseButton(event));
  event->accept();
}

void OvQVideoWindow::mouseMoveEvent(QMouseEvent *event)
{
  // Without mouse tracking Qt delivers moves only while a button is held.
  QWidget::mouseMoveEvent(event);
  emit mouseMoved(event->position().toPoint(), OvQInputCodes::mouseState(event),
                  OvQInputCodes::mouseButton(event));
  event->accept();
}

void OvQVideoWindow::wheelEvent(QWheelEvent *event)
{
  QWidget::wheelEvent(event);
  emit wheeled(event->position().toPoint(), OvQInputCodes::wheelState(event),
               OvQInputCodes::wheelDelta(event));
  event->accept();
}

void OvQVideoWindow::keyPressEvent(QKeyEvent *event)
{
  // QWidget leaves the event ignored: it still travels to the parent.
  QWidget::keyPressEvent(event);
  // Emits nothing itself: keyPressed leaves the window when myKeyRepeats passes the press on, and
  // keyReleased works the same way.
  myKeyRepeats->press(event);
}

void OvQVideoWindow::keyReleaseEvent(QKeyEvent *event)
{
  QWidget::keyReleaseEvent(event);
  myKeyRepeats->release(event);
}

void OvQVideoWindow::focusInEvent(QFocusEvent *event)
{
  QWidget::focusInEvent(event);
  // Only the focus frame depends on the focus, so there is nothing to repaint without it; the
  // signal goes out in either case.
  if (myIsFocusFrameShown)
    update();
  emit focusChanged(true);
}

void OvQVideoWindow::focusOutEvent(QFocusEvent *event)
{
  QWidget::focusOutEvent(event);
  if (myIsFocusFrameShown)
    update();
  emit focusChanged(false);
}

void OvQVideoWindow::enterEvent(QEnterEvent *event)
{
  QWidget::enterEvent(event);
  emit mouseEntered();
}

void OvQVideoWindow::leaveEvent(QEvent *event)
{
  QWidget::leaveEvent(event);
  emit mouseLeft();
}
