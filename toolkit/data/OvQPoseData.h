#ifndef OVQPOSEDATA_H
#define OVQPOSEDATA_H

#include "OvQCoordDataSubject.h"

/// A position with an optional heading in degrees: goals, cameras and the
/// robot itself. The heading mode says whether the pose has a heading always,
/// never, or as the user chooses.
class OvQPoseData : public OvQCoordDataSubject
{
  Q_OBJECT

public:
  static constexpr int HEADING_ALWAYS = 0;
  static constexpr int HEADING_OPTIONAL = 1;
  static constexpr int HEADING_NEVER = 2;

  OvQPoseData(int robotId, int headingMode, bool objectFlag = false, QObject *parent = nullptr,
              const char *name = nullptr, OvQDataProducer *producer = nullptr,
              bool pausable = false);

  int numPoints() override;
  /// Also turns the heading when the pose has one.
  void transform(const OvQWMatrix &matrix, bool notify) override;

  virtual int x();
  virtual int y();
  virtual double th();
  /// No lock: GUI thread, or a caller holding the lock.
  virtual bool hasHeading();
  /// No lock: GUI thread, or a caller holding the lock.
  virtual int headingMode();
  /// The name as the user sees it.
  virtual QString displayName();
  virtual void setPosition(int x, int y);
  /// Refused in HEADING_NEVER; otherwise stored, with or without a heading.
  virtual bool setTh(double th);
  /// Returns whether the heading mode allows the value.
  virtual bool setHasHeading(bool hasHeading);
  virtual void setHeadingMode(int headingMode);
  /// One notice for the three values, none when nothing changes.
  virtual void setPose(int x, int y, double th);
  using OvQCoordDataSubject::copyDataTo;
  /// The coordinate copy plus the heading and its mode.
  virtual void copyDataTo(OvQPoseData *target);

  OvQPoseData *clone() override;

protected:
  // Read without the lock on the GUI thread while a producer may set them.
  std::atomic<int> myHeadingMode;
  std::atomic<bool> myHasHeading;
  double myTh;
};

#endif // OVQPOSEDATA_H
