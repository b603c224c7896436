#ifndef OVQCLIENTACTIONDATA_H
#define OVQCLIENTACTIONDATA_H

#include "OvQDataSubject.h"

#include <QString>

/// The two things a robot server can ask of the client: ringing the bell,
/// and a screenshot written to a file the server names. The client action
/// producer calls beep() and requestScreenshot() on the connection's loop
/// thread; the bell rings and screenshotRequested() is emitted on the GUI
/// thread, in the order of the requests, even while nobody observes the
/// subject.
///
/// The server's file name is never used as a path: it is cut to a plain
/// base name (no separator, no "..", no leading "."), placed in the user's
/// screenshot folder and given a suffix where a file of that name exists,
/// and screenshotRequested() carries that full path, which the receiver
/// writes and shows the operator.
class OvQClientActionData : public OvQDataSubject
{
  Q_OBJECT

public:
  static constexpr int EMIT_BEEP = 79482;
  static constexpr int EMIT_SCREENSHOT_REQUESTED = 79483;

  explicit OvQClientActionData(int robotId);
  ~OvQClientActionData() override;

  int robotId() const override;

  /// Any thread: rings the bell on the GUI thread.
  virtual void beep();
  /// Whether the server offers the screenshot request.
  virtual bool isScreenshotAvailable();
  /// Any thread: screenshotRequested() on the GUI thread.
  virtual void requestScreenshot(const QString &fileName);
  /// No change notice.
  virtual void setScreenshotAvailable(bool isAvailable);

  /// The folder screenshots go to: "Screenshots" in the user's home folder.
  virtual QString screenshotFolder();
  /// The server's name cut to a plain base name; "screenshot" when nothing
  /// is left.
  static QString toScreenshotBaseName(const QString &fileName);
  /// Where a screenshot of that name goes: in screenshotFolder() (made when
  /// missing), ending in ".jpg", with "-1", "-2" ... before it when the
  /// name is taken. Empty when the folder cannot be made.
  QString screenshotPath(const QString &fileName);

signals:
  /// The full path of the file to write.
  void screenshotRequested(const QString &filePath);

protected:
  void customEvent(QEvent *event) override;
  /// Rings the bell; GUI thread.
  virtual void ringBell();

  const int myRobotId;
  bool myIsScreenshotAvailable = false; // guarded by the subject's lock
};

#endif // OVQCLIENTACTIONDATA_H
