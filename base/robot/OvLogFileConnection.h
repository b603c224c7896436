#ifndef OVLOGFILECONNECTION_H
#define OVLOGFILECONNECTION_H

#include <cstdio>
#include <map>
#include <string>

#include "OvDeviceConnection.h"
#include "OvPose.h"

/// A recorded robot log replayed as the connection to a controller.
///
/// The log is a text file whose first line begins "// Quendor log file". The
/// second line is a header: "// Robot position" followed by a line "x y th"
/// (the starting pose), or "// Robot name" followed by a line "name type
/// subtype"; any other second line is skipped. Every further line is one
/// packet, its bytes written as decimal numbers separated by anything that
/// is not a digit.
///
/// Reads hand out one line's bytes at a time, and every other read returns 0
/// without touching the file, so that a packet handler reading until nothing
/// comes takes one packet per cycle. The packet receiver takes each read as
/// one whole packet. Writes go nowhere. The end of the file closes the
/// connection (status CLOSED) and reads -1.
///
/// No lock: one reader at a time, like every device connection.
class OvLogFileConnection : public OvDeviceConnection
{
public:
  /// Results of open besides 0 (success).
  enum Open
  {
    OPEN_FILE_NOT_FOUND = 1,
    OPEN_NOT_A_LOG_FILE = 2
  };

  OvLogFileConnection();
  /// Closes an open file.
  ~OvLogFileConnection() override;

  /// Sets the file name (null for "robot.log") and opens it; 0 or an Open
  /// result.
  int open(const char *fileName = nullptr);
  /// The file name of the next open; null stands for "robot.log".
  void setLogFile(const char *fileName = nullptr);
  const char *getLogFile() const { return myLogFile.c_str(); }

  /// Opens the stored file name.
  bool openSimple() override;
  int read(char *data, unsigned int size, unsigned int msWait = 0) override;
  /// Writes nothing and reports the whole size written.
  int write(const char *data, unsigned int size) override;
  int getStatus() override { return myStatus; }
  bool close() override;
  const char *getOpenMessage(int messageNumber) override;
  /// The time of the call: packets from a log are stamped when read.
  OvTime getTimeRead(int index) override;
  bool isTimeStamping() override { return false; }

  /// What the log's header says of the robot ("random", "lumo", "lumo"
  /// when it names none).
  const char *getRobotName() const { return myName.c_str(); }
  const char *getRobotType() const { return myType.c_str(); }
  const char *getRobotSubType() const { return mySubType.c_str(); }
  /// Whether the log's header gave a starting pose, and that pose.
  bool havePose() const { return myHavePose; }
  OvPose getLogPose() const { return myPose; }

private:
  void closeFile();

  std::map<int, std::string> myStrMap;
  int myStatus = NEVER_OPENED;
  std::string myLogFile = "robot.log";
  FILE *myFile = nullptr;
  // Above 0 the next read takes a line; the one after it returns nothing.
  int myReadToggle = 1;
  OvPose myPose;
  bool myHavePose = false;
  std::string myName = "random";
  std::string myType = "lumo";
  std::string mySubType = "lumo";
};

#endif // OVLOGFILECONNECTION_H
