#ifndef TOLVANE_TESTS_RECORDINGFUNCTORS_H
#define TOLVANE_TESTS_RECORDINGFUNCTORS_H

// Functors of each shape the toolkit's signal adapters serve. Each writes
// "<name>(<arguments>)" into a shared log for every call, so a test sees
// which invoke() a wraptor chose and what it passed.

#include "OvFunctor.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <string>
#include <vector>

namespace recording {

/// What the recording functors saw, and how many of them were deleted.
struct CallLog
{
  QObject *self = nullptr;
  std::vector<std::string> calls;
  int deleted = 0;

  std::string who(QObject *sender) const
  {
    return sender == self ? "self" : (sender == nullptr ? "null" : "other");
  }
};

inline std::string show(bool value) { return value ? "true" : "false"; }
inline std::string show(int value) { return std::to_string(value); }
inline std::string show(const QString &value) { return value.toStdString(); }
inline std::string show(const QPoint &p)
{
  return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
}

/// Each recording functor writes "<name>(<arguments>)" for every call, so a
/// test sees which invoke() the wraptor chose and what it passed.
struct Recorder
{
  Recorder(CallLog &log, const char *name) : myLog(log), myTag(name) {}
  ~Recorder() { ++myLog.deleted; }
  void note(const std::string &args) { myLog.calls.push_back(myTag + "(" + args + ")"); }
  CallLog &myLog;
  std::string myTag;
};

class PlainRec : public OvFunctor, Recorder
{
public:
  PlainRec(CallLog &log, const char *name) : Recorder(log, name) {}
  void invoke() override { note(""); }
};

class SenderRec : public OvFunctor1<QObject *>, Recorder
{
public:
  SenderRec(CallLog &log, const char *name) : Recorder(log, name) {}
  void invoke() override { note(""); }
  void invoke(QObject *sender) override { note(myLog.who(sender)); }
};

template <typename T>
class ValueRec : public OvFunctor2<QObject *, T>, Recorder
{
public:
  ValueRec(CallLog &log, const char *name) : Recorder(log, name) {}
  void invoke() override { note(""); }
  void invoke(QObject *sender) override { note(myLog.who(sender)); }
  void invoke(QObject *sender, T value) override { note(myLog.who(sender) + "," + show(value)); }
};

typedef ValueRec<bool> BoolRec;
typedef ValueRec<int> IntRec;
typedef ValueRec<QString> StringRec;

template <typename T>
class FourRec : public OvFunctor4<QObject *, T, int, int>, Recorder
{
public:
  FourRec(CallLog &log, const char *name) : Recorder(log, name) {}
  void invoke() override { note(""); }
  void invoke(QObject *sender) override { note(myLog.who(sender)); }
  void invoke(QObject *sender, T value) override { note(myLog.who(sender) + "," + show(value) + ",-"); }
  void invoke(QObject *sender, T value, int a) override
  {
    note(myLog.who(sender) + "," + show(value) + "," + std::to_string(a) + ",-");
  }
  void invoke(QObject *sender, T value, int a, int b) override
  {
    note(myLog.who(sender) + "," + show(value) + "," + std::to_string(a) + "," + std::to_string(b));
  }
};

typedef FourRec<QPoint> PointRec;
typedef FourRec<QString> TextRec;

} // namespace recording

#endif
