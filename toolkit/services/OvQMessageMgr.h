#ifndef OVQMESSAGEMGR_H
#define OVQMESSAGEMGR_H

#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>

class QEvent;

/// Keeps the messages a robot server asks the operator to see; so far the
/// robot's message of the day.
///
/// The message may be set from any thread: the manager stores it under its
/// lock and posts a change notice to itself, so that messageOfTheDayChanged()
/// follows on the GUI thread. The robot's toolkit owns the manager and
/// releases it with destroy().
class OvQMessageMgr : public QObject, public OvQDestroyable, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Emit-signal ids the manager posts to itself.
  static constexpr int EMIT_MESSAGE_OF_THE_DAY_CHANGED = 68201;
  static constexpr int EMIT_MESSAGE_OF_THE_DAY_LAST_UPDATED_CHANGED = 68202;

  /// The always-show flag is true for a central server's manager.
  OvQMessageMgr(int robotId, bool isAlwaysShowMessages);
  ~OvQMessageMgr() override;

  int robotId() const override;
  void destroy() override;

  virtual bool isAlwaysShowMessages() const;

  /// The message of the day as last received or set.
  virtual QString getMessageOfTheDay();
  /// The line telling when the message was last updated; null until known.
  virtual QString getMessageOfTheDayLastUpdated();
  /// When the message was last updated; invalid until it was set.
  virtual QDateTime getMessageOfTheDayTime();
  /// Stores the message with the time it was updated and announces it on
  /// the GUI thread; safe from any thread.
  virtual void setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated);
  /// The same, updated now.
  virtual void setMessageOfTheDay(const QString &text);

signals:
  void messageOfTheDayChanged(const QString &message);
  void messageOfTheDayLastUpdatedChanged(const QString &lastUpdated);

protected:
  void customEvent(QEvent *event) override;

  /// Posts an emit-signal event with the text to the manager itself.
  void postSignal(int signalId, const QString &text);

  mutable QMutex myMutex;
  const int myRobotId;
  const bool myIsAlwaysShowMessages;
  QString myMessageOfTheDay;
  QDateTime myLastUpdated;
  QString myLastUpdatedText;
};

#endif // OVQMESSAGEMGR_H
