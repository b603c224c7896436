#ifndef OVACTIONDESIRED_H
#define OVACTIONDESIRED_H

/// One request of a desire: a value, a strength from 0 (no request) to 1, and
/// whether the value is a limit.
///
/// Two contributions that are both limits are not averaged: the smaller (or,
/// with setSmallerWins(false), the larger) value wins. A limit combined with a
/// contribution that is not a limit is averaged, and the channel stays out of
/// limit mode until its next reset().
class OvActionDesiredChannel
{
public:
  static const double NO_STRENGTH;
  static const double MIN_STRENGTH;
  static const double MAX_STRENGTH;

  OvActionDesiredChannel();

  /// Strengths above MAX_STRENGTH are capped; strengths below MIN_STRENGTH
  /// (negative ones too) become NO_STRENGTH.
  void setDesired(double desired, double strength, bool limitMode = true);
  /// Value 0, strength NO_STRENGTH, limit mode on; smallerWins and the
  /// averaging sums are kept.
  void reset();
  void setSmallerWins(bool smallerWins) { mySmallerWins = smallerWins; }

  double getDesired() const { return myDesired; }
  double getStrength() const { return myStrength; }
  bool getLimitMode() const { return myLimitMode; }
  bool getSmallerWins() const { return mySmallerWins; }

  /// Takes what strength this channel leaves over from a lower priority.
  void merge(const OvActionDesiredChannel *other);
  void startAverage();
  void addAverage(const OvActionDesiredChannel *other);
  void endAverage();

private:
  double myDesired;
  double myStrength;
  bool myLimitMode;
  double myWeightedSum;
  double myStrengthSum;
  bool mySmallerWins;
};

/// What an action wants in one cycle: fifteen independent channels (velocities,
/// a heading change, maxima, accelerations) plus an absolute heading, each with
/// its own strength.
///
/// An action resets its desire at the start of each fire() and sets what it
/// wants:
///
///   myDesired.reset();
///   myDesired.setVel(200, 1.0);
///   myDesired.setMaxRotVel(40, 1.0, true);
///   return &myDesired;
///
/// The resolver averages the answers of one priority (startAverage, addAverage,
/// endAverage) and merges the levels from the highest down (merge), so a lower
/// priority only gets the strength the higher ones left; limit-mode channels
/// still take the smaller value (the larger for TransDecel and RotDecel).
/// DeltaHeading and RotVel exclude each other. An absolute heading takes part
/// in no combination until accountForRobotHeading() turns it into a heading
/// change. No lock: used on the robot's cycle thread under the robot's mutex.
class OvActionDesired
{
public:
  static const double NO_STRENGTH;
  static const double MIN_STRENGTH;
  static const double MAX_STRENGTH;

  OvActionDesired();
  virtual ~OvActionDesired();

  virtual void setVel(double vel, double strength = MAX_STRENGTH);
  virtual void setDeltaHeading(double deltaHeading, double strength = MAX_STRENGTH);
  virtual void setHeading(double heading, double strength = MAX_STRENGTH);
  virtual void setRotVel(double rotVel, double strength = MAX_STRENGTH);
  virtual void setMaxTransVel(double maxVel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setMaxTransNegVel(double maxVel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setTransAccel(double accel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setTransDecel(double decel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setMaxRotVel(double maxVel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setRotAccel(double accel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setRotDecel(double decel, double strength = MAX_STRENGTH, bool limitMode = true);
  /// Lateral velocity is positive to the left: setRightLatVel(v) stores -v.
  virtual void setLeftLatVel(double latVel, double strength = MAX_STRENGTH);
  virtual void setRightLatVel(double latVel, double strength = MAX_STRENGTH);
  virtual void setMaxLeftLatVel(double maxVel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setMaxRightLatVel(double maxVel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setLatAccel(double accel, double strength = MAX_STRENGTH, bool limitMode = true);
  virtual void setLatDecel(double decel, double strength = MAX_STRENGTH, bool limitMode = true);
  /// Clears every request and the heading flag; the heading value stays.
  virtual void reset();

  virtual double getVel() const { return myVel.getDesired(); }
  virtual double getVelStrength() const { return myVel.getStrength(); }
  virtual double getHeading() const { return myHeading; }
  virtual double getHeadingStrength() const { return myHeadingStrength; }
  virtual double getDeltaHeading() const { return myDeltaHeading.getDesired(); }
  virtual double getDeltaHeadingStrength() const { return myDeltaHeading.getStrength(); }
  virtual double getRotVel() const { return myRotVel.getDesired(); }
  virtual double getRotVelStrength() const { return myRotVel.getStrength(); }

  virtual double getMaxTransVel() const { return myMaxTransVel.getDesired(); }
  virtual double getMaxTransVelStrength() const { return myMaxTransVel.getStrength(); }
  virtual bool getMaxTransVelLimitMode() const { return myMaxTransVel.getLimitMode(); }
  virtual double getMaxTransNegVel() const { return myMaxTransNegVel.getDesired(); }
  virtual double getMaxTransNegVelStrength() const { return myMaxTransNegVel.getStrength(); }
  virtual bool getMaxTransNegVelLimitMode() const { return myMaxTransNegVel.getLimitMode(); }
  virtual double getTransAccel() const { return myTransAccel.getDesired(); }
  virtual double getTransAccelStrength() const { return myTransAccel.getStrength(); }
  virtual bool getTransAccelLimitMode() const { return myTransAccel.getLimitMode(); }
  virtual double getTransDecel() const { return myTransDecel.getDesired(); }
  virtual double getTransDecelStrength() const { return myTransDecel.getStrength(); }
  virtual bool getTransDecelLimitMode() const { return myTransDecel.getLimitMode(); }
  virtual double getMaxRotVel() const { return myMaxRotVel.getDesired(); }
  virtual double getMaxRotVelStrength() const { return myMaxRotVel.getStrength(); }
  virtual bool getMaxRotVelLimitMode() const { return myMaxRotVel.getLimitMode(); }
  virtual double getRotAccel() const { return myRotAccel.getDesired(); }
  virtual double getRotAccelStrength() const { return myRotAccel.getStrength(); }
  virtual bool getRotAccelLimitMode() const { return myRotAccel.getLimitMode(); }
  virtual double getRotDecel() const { return myRotDecel.getDesired(); }
  virtual double getRotDecelStrength() const { return myRotDecel.getStrength(); }
  virtual bool getRotDecelLimitMode() const { return myRotDecel.getLimitMode(); }

  virtual double getLatVel() const { return myLatVel.getDesired(); }
  virtual double getLatVelStrength() const { return myLatVel.getStrength(); }
  virtual double getMaxLeftLatVel() const { return myMaxLeftLatVel.getDesired(); }
  virtual double getMaxLeftLatVelStrength() const { return myMaxLeftLatVel.getStrength(); }
  virtual bool getMaxLeftLatVelLimitMode() const { return myMaxLeftLatVel.getLimitMode(); }
  virtual double getMaxRightLatVel() const { return myMaxRightLatVel.getDesired(); }
  virtual double getMaxRightLatVelStrength() const { return myMaxRightLatVel.getStrength(); }
  virtual bool getMaxRightLatVelLimitMode() const { return myMaxRightLatVel.getLimitMode(); }
  virtual double getLatAccel() const { return myLatAccel.getDesired(); }
  virtual double getLatAccelStrength() const { return myLatAccel.getStrength(); }
  virtual bool getLatAccelLimitMode() const { return myLatAccel.getLimitMode(); }
  virtual double getLatDecel() const { return myLatDecel.getDesired(); }
  virtual double getLatDecelStrength() const { return myLatDecel.getStrength(); }
  virtual bool getLatDecelLimitMode() const { return myLatDecel.getLimitMode(); }

  /// Merges a lower priority's desire into this one; none changes nothing.
  virtual void merge(const OvActionDesired *other);
  virtual void startAverage();
  /// Adds a desire of the same priority; none changes nothing.
  virtual void addAverage(const OvActionDesired *other);
  virtual void endAverage();
  /// Turns a set absolute heading into a DeltaHeading relative to robotHeading.
  virtual void accountForRobotHeading(double robotHeading);
  /// One Normal line per present request.
  virtual void log() const;
  /// Whether any of the channels or the heading has a present strength.
  virtual bool isAnythingDesired() const;

  /// Whether a heading was set and not yet turned into a heading change.
  bool isHeadingSet() const { return myHeadingSet; }

private:
  double myHeading;
  double myHeadingStrength;
  bool myHeadingSet;

  OvActionDesiredChannel myRotVel;
  OvActionDesiredChannel myVel;
  OvActionDesiredChannel myDeltaHeading;
  OvActionDesiredChannel myMaxTransVel;
  OvActionDesiredChannel myMaxTransNegVel;
  OvActionDesiredChannel myMaxRotVel;
  OvActionDesiredChannel myTransAccel;
  OvActionDesiredChannel myTransDecel;
  OvActionDesiredChannel myRotAccel;
  OvActionDesiredChannel myRotDecel;
  OvActionDesiredChannel myLatVel;
  OvActionDesiredChannel myMaxLeftLatVel;
  OvActionDesiredChannel myMaxRightLatVel;
  OvActionDesiredChannel myLatAccel;
  OvActionDesiredChannel myLatDecel;
};

#endif // OVACTIONDESIRED_H
