#ifndef OVQVIDEOWINDOWMODEFILTER_H
#define OVQVIDEOWINDOWMODEFILTER_H

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QCursor;
class QEvent;

/// Shows the pointing cursor over a camera's video window while the Control
/// key is held alone, so that the operator sees when a left click would
/// point the camera at the clicked spot.
///
/// The video controls install it on the application object, so it sees the
/// key events of every widget; it never consumes an event:
///
///   myModeFilter = new OvQVideoWindowModeFilter(videoWindow);
///   qApp->installEventFilter(myModeFilter);
///
/// While the point mode is on (setPointCursorOn(true)) the pointing cursor
/// stays whatever the keys do. Key states are those held before the key, so
/// Control pressed alone shows the pointing cursor, while Control pressed
/// with another modifier down, or any modifier pressed after it, shows the
/// arrow again.
///
/// When the video window is destroyed the filter takes itself off the
/// application, so it does not warn for every later key. Not owned by the
/// window; the owner deletes it. GUI thread only.
class OvQVideoWindowModeFilter : public QObject
{
  Q_OBJECT

public:
  /// The key that shows the pointing cursor, in the stored key code form.
  static constexpr int POINT_KEY = 0x1021;
  /// Hot spot of the pointing cursor.
  static constexpr int POINT_CURSOR_HOT_X = 3;
  static constexpr int POINT_CURSOR_HOT_Y = 6;

  /// The window is not owned; the cursors are read from the icon folder's
  /// "cursors/" now.
  explicit OvQVideoWindowModeFilter(QWidget *videoWindow);
  ~OvQVideoWindowModeFilter() override;

  /// Always false: the event goes on to its receiver.
  bool eventFilter(QObject *watched, QEvent *event) override;

  /// The window whose cursor changes; null once it is gone.
  QWidget *videoWindow() const;
  /// Whether the point mode of the video controls is on.
  bool isPointCursorOn() const;
  /// The cursor shown while pointing (read from the icon files).
  const QCursor &pointCursor() const;

public slots:
  /// Fetches the keyboard preferences; the point key stays Control.
  virtual void handleKeyboardPrefsChanged();
  /// Point mode on: the pointing cursor until switched off; off: the arrow.
  virtual void setPointCursorOn(bool on);

private slots:
  void handleVideoWindowDestroyed();

private:
  void setWindowCursor(const QCursor &cursor);

  QPointer<QWidget> myVideoWindowPtr;
  int myPointKey;
  std::unique_ptr<QCursor> myPointCursor;
  std::unique_ptr<QCursor> myNormalCursor;
  bool myIsPointCursorOn;
  bool myIsWindowLossReported;
};

#endif // OVQVIDEOWINDOWMODEFILTER_H
