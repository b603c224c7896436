#ifndef OVQVIDEOWINDOW_H
#define OVQVIDEOWINDOW_H

#include "OvQHasCameraName.h"
#include "OvQHasRobotId.h"
#include "OvQSystemEventFunctorImpl.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

class OvQKeyRepeats;
class OvQPopupMenu;
class OvQVideoData;
class QAction;
class QEnterEvent;
class QEvent;
class QFocusEvent;
class QHideEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QShowEvent;
class QTimer;
class QWheelEvent;

/// Shows the live video of one camera of a robot.
///
/// The connection's loop thread writes JPEG frames into the video data; one
/// repeating 75 ms timer, shared by every video window of the process,
/// makes each window decode a frame the data flags as new. A paint scales
/// the last decoded frame to the whole window (the frame's aspect ratio is
/// not kept), draws the overlays (a coloured border, the focus frame, the
/// centre axes) and copies the result to the screen; without a frame since
/// the last resume the window is black.
///
/// Every mouse, wheel, key, focus and enter/leave event becomes a Qt signal,
/// with the stored state bits and key codes of OvQInputCodes (the state is
/// the one held before the event), so that camera handlers can steer the
/// camera:
///
///   connect(window, SIGNAL(keyPressed(const QString&,int,int)),
///           handler, SLOT(handleKeyPressed(const QString&,int,int)));
///
/// Key events are still passed on to the parent; mouse and wheel events are
/// consumed. Hiding the window pauses the data's production (and so the
/// frame requests to the robot), showing it resumes them.
///
/// The window takes a preset size from the table (postage stamp to jumbo)
/// or, as VIDEO_CUSTOM, any size, its height following the frame's aspect
/// ratio. A resizable window given a preset is fixed at that size and,
/// 500 ms later, freely resizable again.
///
/// The video data is not owned and not paused when the window goes. GUI
/// thread only; the data's frame, size and format are read only under the
/// data's lock (beginRead() ... endRead()), its flags are atomics.
class OvQVideoWindow : public QWidget, public OvQHasRobotId, public OvQHasCameraName,
                       public OvQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  enum VideoSize
  {
    VIDEO_POSTAGE = 0,
    VIDEO_SMALL = 1,
    VIDEO_MEDIUM = 2,
    VIDEO_LARGE = 3,
    VIDEO_JUMBO = 4,
    VIDEO_CUSTOM = 5
  };
  static constexpr int VIDEO_SIZE_COUNT = VIDEO_CUSTOM + 1;

  /// Width and height of each size; VIDEO_CUSTOM is 0 x 0 (no preset).
  static const QSize ourVideoSizes[VIDEO_SIZE_COUNT];

  /// The signal id of the posted event that reports an empty back buffer.
  static constexpr int INSUFFICIENT_RESOURCES_SIGNAL_ID = 76945;
  /// Interval of the shared refresh timer.
  static constexpr int REFRESH_MSECS = 75;
  /// How long a resizable window keeps a chosen preset size fixed.
  static constexpr int SIZE_FIX_MSECS = 500;
  /// When the pixmaps are first renewed after the first show, and then how
  /// often.
  static constexpr int FIRST_BUFFER_RENEW_MSECS = 1000;
  static constexpr int BUFFER_RENEW_MSECS = 300000;

  /// videoData is not owned; the window follows its frames until another is
  /// set. With VIDEO_CUSTOM and a customWidth above 0 the window starts at
  /// that width, its height following the aspect ratio.
  OvQVideoWindow(OvQVideoData *videoData, QWidget *parent = nullptr, const char *name = nullptr,
                 Qt::WindowFlags flags = Qt::WindowFlags(), VideoSize size = VIDEO_CUSTOM,
                 int customWidth = 0, bool isResizable = false);
  ~OvQVideoWindow() override;

  /// The video data's robot id, 0 without data.
  int robotId() const override;
  /// Null once the data is gone.
  virtual OvQVideoData *videoData();
  /// Pauses the previous data's production; resumes the new one's when the
  /// window is shown, pauses it when it is hidden. Null detaches.
  virtual void setVideoData(OvQVideoData *videoData);
  /// The video data's camera name, a null string without data.
  QString cameraName() override;
  virtual VideoSize videoSize();
  virtual bool isFocusFrameShown();
  /// Takes effect at the next paint.
  virtual void setFocusFrameShown(bool isShown);
  virtual bool isAxesShown();
  virtual void setAxesShown(bool isShown);
  virtual bool isBorderShown();
  virtual void setBorderShown(bool isShown);
  /// Takes effect at the next paint.
  virtual void setBorderColor(const QColor &color);
  bool isKeyAutoRepeat() override;
  int keyPressState() override;

  /// Adds the size popup to menu as the submenu "&Video Size" before the
  /// item at index (at the end when there is none); returns the popup.
  virtual OvQPopupMenu *addVideoSizeMenu(QMenu *menu, int index, bool hasCustom);
  /// Makes the size popup (its items' data are the sizes, the current one
  /// checked); the window keeps it until it is destroyed.
  virtual OvQPopupMenu *createVideoSizePopup(QWidget *parent, bool hasCustom);

  /// The preset whose width and height both match, else VIDEO_CUSTOM.
  static VideoSize findVideoSize(int width, int height);
  static QSize getVideoSizeDimensions(VideoSize size);

  /// Passes straight to QWidget.
  virtual void resize(int width, int height);
  using QWidget::resize;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  /// The policy in force: fixed for a preset, free with height-for-width
  /// for VIDEO_CUSTOM.
  virtual QSizePolicy sizePolicy() const;
  /// width times the ratio of the data's frame (0.75 without data or
  /// before its first frame), truncated.
  int heightForWidth(int width) const override;

public slots:
  virtual void setVideoSize(OvQVideoWindow::VideoSize size);
  /// Decodes the frame the data flags as new; the shared timer calls it.
  virtual void refreshVideoData();
  /// Makes a resizable window freely resizable again.
  virtual void updateResizable();
  virtual void handleVideoSizePopupDestroyed();
  virtual void handleBufferTimeout();
  /// A size chosen in the popup.
  virtual void handleVideoSizeChange(int id);

signals:
  void mousePressed(QPoint pos, int state, int button);
  void mouseReleased(QPoint pos, int state, int button);
  void mouseMoved(QPoint pos, int state, int button);
  void mouseDoubleClicked(QPoint pos, int state, int button);
  void wheeled(QPoint pos, int state, int delta);
  void keyPressed(const QString &text, int state, int key);
  void keyReleased(const QString &text, int state, int key);
  void mouseEntered();
  void mouseLeft();
  void shown();
  void focusChanged(bool hasFocus);
  /// The display gave no back buffer; the window paints black meanwhile.
  void insufficientResources();

protected:
  void customEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  /// Makes the shared refresh timer when there is none; it belongs to the
  /// application, so it outlives every window.
  static QTimer *refreshTimer();
  void setPolicy(const QSizePolicy &policy);
  void setPopupItemChecked(int id, bool isChecked);
  QAction *popupItem(int id) const;
  void reportInsufficientResources();

  QPointer<OvQVideoData> myVideoData;
  VideoSize myVideoSize;
  /// The last decoded frame at its own size; null before the first.
  QPixmap myImage;
  /// The back buffer at the window's size.
  QPixmap myBuffer;
  /// The frame size the geometry was last updated for; heightForWidth()
  /// asks the data itself.
  QSize myFrameSize;
  QTimer *mySizeTimer;
  QTimer *myBufferTimer;
  QSizePolicy mySizePolicy;
  bool myIsResizable;
  QPointer<OvQPopupMenu> myVideoSizePopup;
  bool myIsFocusFrameShown;
  bool myIsAxesShown;
  bool myIsBorderShown;
  QColor myBorderColor;
  /// Tells the key events' repeat pairs apart and passes them on (child).
  OvQKeyRepeats *myKeyRepeats;

  static QPointer<QTimer> ourRefreshTimer;
};

#endif // OVQVIDEOWINDOW_H
