#ifndef OVQROBOTCOMMANDS_H
#define OVQROBOTCOMMANDS_H

/// The command vocabulary of the commanders: robot commands 0 to 36, camera
/// commands 37 to 41, audio commands 42 and 43. Id 44 is the highest id a
/// commander examines; it has no name.
struct OvQRobotCommands
{
  enum Command
  {
    STOP = 0,
    HOME = 1,
    FOLLOW = 2,
    WANDER = 3,
    TOUR_GOALS = 4,
    DOCK = 5,
    UNDOCK = 6,
    DRIVE = 7,
    RATIO_DRIVE = 8,
    GO_TO_POINT = 9,
    GO_TO_GOAL = 10,
    PATROL_ROUTE = 11,
    PATROL_ROUTE_WITH_COUNT = 12,
    PATROL_ROUTE_FROM_INDEX = 13,
    RESUME_PATROL_ROUTE = 14,
    GO_TO_ROUTE_GOAL = 15,
    GO_TO_INDEXED_ROUTE_GOAL = 16,
    CALL_TO_DELIVER = 17,
    CHANGE_DELIVERY = 18,
    CANCEL_DELIVERY = 19,
    PAUSE_SCHEDULER = 20,
    RESUME_SCHEDULER = 21,
    SET_SAFE_DRIVE = 22,
    RESET_TO_HOME = 23,
    RELOAD_CONFIG = 24,
    LOCALIZE_TO_POINT = 25,
    CANCEL_WAIT = 26,
    CANCEL_PAUSE = 27,
    ENABLE_MOTORS = 28,
    SET_AUTO_DOCK = 29,
    SHUTDOWN = 30,
    START_MAPPING = 31,
    STOP_MAPPING = 32,
    SET_MOTD = 33,
    SET_SELF_IDENTIFIER = 34,
    SET_HERE_GOAL = 35,
    STOP_ALL_ROBOTS = 36,
    RESET_CAMERA = 37,
    DRIVE_CAMERA = 38,
    SET_CAMERA_ABSOLUTE = 39,
    SET_CAMERA_PERCENT = 40,
    SET_CAMERA_MODE = 41,
    AUDIO_SAY = 42,
    AUDIO_PLAY = 43
  };

  /// One past the highest id a commander examines (44).
  static constexpr int COMMAND_COUNT = 45;

  /// Bounds of a throttle ratio, in percent.
  static constexpr int MIN_THROTTLE_RATIO = 0;
  static constexpr int MAX_THROTTLE_RATIO = 100;
};

#endif // OVQROBOTCOMMANDS_H
