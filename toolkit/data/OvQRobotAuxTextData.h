#ifndef OVQROBOTAUXTEXTDATA_H
#define OVQROBOTAUXTEXTDATA_H

#include "OvQDataSubject.h"

#include <QRecursiveMutex>
#include <QString>

#include <map>
#include <string>
#include <utility>

class OvQRobotAuxTextProducer;

/// The table of labelled text values that a robot server announces.
///
/// The server's information packet declares how many items there are and
/// their labels; its update packets carry the values. The producer stores
/// them from a connection's loop thread and then calls notifyLabelsChanged()
/// or notifyDataChanged(); the setters themselves do not notify.
class OvQRobotAuxTextData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// Posted to itself to emit labelsChanged() on the GUI thread.
  static constexpr int EMIT_LABELS_CHANGED = 79301;

  OvQRobotAuxTextData(int robotId, OvQRobotAuxTextProducer *producer);
  ~OvQRobotAuxTextData() override;

  int robotId() const override;
  QRecursiveMutex *getMutex() override;
  void notifyDataChanged() override;

  /// Any thread. Unlike dataChanged(), every call yields its own
  /// labelsChanged().
  virtual void notifyLabelsChanged();
  /// The number of items that have a label or a value.
  virtual int numItems();
  /// Null when the item has no entry.
  virtual QString label(int index);
  /// Null when the item has no entry.
  virtual QString text(int index);
  /// A new count drops every item.
  virtual void setCount(int count);
  /// The index must lie below the count. No notice.
  virtual void setLabel(int index, const char *label);
  /// The index must lie below the count. No notice.
  virtual void setText(int index, const char *text);

  OvQRobotAuxTextProducer *getAuxProducer();
  /// Forgets the typed producer too, so that getAuxProducer() never answers a
  /// producer that has stopped.
  void clearProducer() override;

signals:
  void labelsChanged();

protected:
  void customEvent(QEvent *event) override;

  int myRobotId;
  int myCount;
  /// Item index to (label, value).
  std::map<int, std::pair<std::string, std::string>> myItems;
  OvQRobotAuxTextProducer *myProducer;
  QRecursiveMutex myMutex;
};

#endif // OVQROBOTAUXTEXTDATA_H
