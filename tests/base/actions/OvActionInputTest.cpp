/*
 * Checks which channels an OvActionInput fills when fired, given the velocity and the kind of
 * rotation its setters stored last. The tests call fire directly with an empty desire, so no robot
 * is involved. The result is the action's own desire object, so its values have to be read before
 * the next call to fire.
 */
#include "OvActionInput.h"

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace
{

// Reaches the rotation mode, to put a value in it that no setter gives.
class InputWithRegime : public OvActionInput
{
public:
  void setRegime(int regime) { myRotRegime = regime; }
};

} // namespace

TEST(OvActionInputTest, ARelativeHeadingIsAskedOnceThenTheHeadingIsKept)
{
  OvActionInput input;
  EXPECT_STREQ(input.getName(), "Input");
  EXPECT_STREQ(input.getDescription(), "Inputs vel and heading");
  EXPECT_EQ(input.getArgCount(), 0);
  input.setVelocity(250);
  input.setRelativeHeading(30);

  OvActionDesired *first = input.fire(OvActionDesired());
  ASSERT_EQ(first, input.getDesired());
  EXPECT_EQ(first->getVel(), 250);
  EXPECT_EQ(first->getVelStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(first->getDeltaHeading(), 30);
  EXPECT_EQ(first->getDeltaHeadingStrength(), OvActionDesired::MAX_STRENGTH);

  // The 30 degrees are asked for once; repeated over these cycles they would add up to 90. The
  // change of 0 still has full strength, which keeps lower priorities from turning the robot.
  for (int cycle = 0; cycle < 2; ++cycle)
  {
    OvActionDesired *later = input.fire(OvActionDesired());
    EXPECT_EQ(later->getVel(), 250);
    EXPECT_EQ(later->getDeltaHeading(), 0);
    EXPECT_EQ(later->getDeltaHeadingStrength(), OvActionDesired::MAX_STRENGTH);
  }
}

TEST(OvActionInputTest, EachRotationModeAsksForItsOwnChannel)
{
  OvActionInput input("driver");
  input.setRotVelocity(12);
  OvActionDesired *desired = input.fire(OvActionDesired());
  EXPECT_EQ(desired->getRotVel(), 12);
  EXPECT_EQ(desired->getRotVelStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(desired->getVelStrength(), 0);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 0);

  // The newest rotation setter replaces the earlier one, so the rotational velocity of 12 must be
  // gone.
  input.setAbsoluteHeading(90);
  desired = input.fire(OvActionDesired());
  EXPECT_EQ(desired->getHeading(), 90);
  EXPECT_EQ(desired->getHeadingStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(desired->getRotVelStrength(), 0);
  // The absolute heading is asked again every cycle.
  desired = input.fire(OvActionDesired());
  EXPECT_EQ(desired->getHeading(), 90);

  // A velocity is set first so that clearInputs has both a velocity and a rotation to drop. The
  // action still returns a desire, only without strengths.
  input.setVelocity(-100);
  input.clearInputs();
  desired = input.fire(OvActionDesired());
  ASSERT_NE(desired, nullptr);
  EXPECT_EQ(desired->getVelStrength(), 0);
  EXPECT_EQ(desired->getHeadingStrength(), 0);
  EXPECT_EQ(desired->getRotVelStrength(), 0);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 0);
}

TEST(OvActionInputTest, AnUnknownRotationModeIsLoggedEveryCycleAndTheVelocityStands)
{
  InputWithRegime input;
  input.setVelocity(200);
  // The setters do not give this mode, so none of the rotation channels is filled, while the
  // velocity does not depend on it.
  input.setRegime(5);
  LogCapture log(OvLog::Normal);
  for (int cycle = 0; cycle < 2; ++cycle)
  {
    OvActionDesired *desired = input.fire(OvActionDesired());
    EXPECT_EQ(desired->getVel(), 200);
    EXPECT_EQ(desired->getRotVelStrength(), 0);
    EXPECT_EQ(desired->getDeltaHeadingStrength(), 0);
    EXPECT_EQ(desired->getHeadingStrength(), 0);
  }
  EXPECT_EQ(log.count("OvActionInput::fire: Bad rot regime 5"), 2u) << log.text();
}
