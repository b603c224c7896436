#ifndef TOLVANE_TESTS_QTMESSAGECAPTURE_H
#define TOLVANE_TESTS_QTMESSAGECAPTURE_H

#include "OvQ.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/// Collects Qt's debug, warning and fatal messages (qDebug, qWarning) while
/// it lives, from any thread, and puts the previous handler back afterwards.
/// One at a time.
///
/// The environment's log set-up (run when the first robot connects) installs
/// the toolkit's own handler in place of this one; the capture is that
/// handler's observer too, so it keeps seeing every message meanwhile.
class QtMessageCapture
{
public:
  QtMessageCapture()
  {
    instance() = this;
    myPrevious = qInstallMessageHandler(&QtMessageCapture::handle);
    OvQ::setQtMessageObserver(&QtMessageCapture::handle);
  }
  ~QtMessageCapture()
  {
    OvQ::setQtMessageObserver(nullptr);
    qInstallMessageHandler(myPrevious);
    instance() = nullptr;
  }
  QtMessageCapture(const QtMessageCapture &) = delete;
  QtMessageCapture &operator=(const QtMessageCapture &) = delete;

  QStringList messages() const
  {
    QMutexLocker locker(&myMutex);
    return myMessages;
  }
  /// Messages of one type (QtDebugMsg, QtWarningMsg ...).
  QStringList messages(QtMsgType type) const
  {
    QMutexLocker locker(&myMutex);
    QStringList result;
    for (int i = 0; i < myMessages.size(); ++i)
      if (myTypes[i] == type)
        result << myMessages[i];
    return result;
  }
  bool contains(const QString &text) const { return count(text) > 0; }
  int count(const QString &text) const
  {
    QMutexLocker locker(&myMutex);
    int found = 0;
    for (const QString &message : myMessages)
      if (message.contains(text))
        ++found;
    return found;
  }
  void clear()
  {
    QMutexLocker locker(&myMutex);
    myMessages.clear();
    myTypes.clear();
  }

private:
  static QtMessageCapture *&instance()
  {
    static QtMessageCapture *current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
  {
    QtMessageCapture *self = instance();
    if (self == nullptr)
      return;
    QMutexLocker locker(&self->myMutex);
    self->myMessages << text;
    self->myTypes << type;
  }

  QtMessageHandler myPrevious = nullptr;
  mutable QMutex myMutex;
  QStringList myMessages;
  QList<QtMsgType> myTypes;
};

#endif
