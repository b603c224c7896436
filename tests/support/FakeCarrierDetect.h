#ifndef TOLVANE_TESTS_FAKECARRIERDETECT_H
#define TOLVANE_TESTS_FAKECARRIERDETECT_H

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "OvSerialConnection.h"
#include "PseudoTerminal.h"

/// A push-to-talk switch on a serial port, for tests: a real serial
/// connection, opened through OvSerialConnection::open on the slave end of a
/// pseudo-terminal pair, whose carrier-detect line the test raises and drops.
/// A pseudo-terminal cannot report carrier detect itself, so the modem bits
/// are answered here: TIOCM_CD while the carrier is up, nothing else. The
/// carrier and the query count are atomics, so the test may set the line
/// while the code under test polls it from a loop thread.
///
///   FakeCarrierDetect micSwitch;                      // opened in the constructor
///   ASSERT_TRUE(micSwitch.isOpen());
///   OvNetAudioClient audio(&client, &micSwitch);
///   micSwitch.setCarrier(true);                       // the button is pressed
///   const int polled = micSwitch.queries();
///   waitFor([&] { return micSwitch.queries() > polled + 2; });   // seen for sure
///   micSwitch.setCarrier(false);                      // released
///
/// The connection closes before the pseudo-terminal's master end on
/// destruction.
class FakeCarrierDetect : public OvSerialConnection
{
public:
  FakeCarrierDetect()
  {
    myMaster = openPseudoTerminalMaster(&mySlaveName);
    if (myMaster < 0)
      return;
    myOpenResult = open(mySlaveName.c_str());
  }

  ~FakeCarrierDetect() override
  {
    close();
    if (myMaster >= 0)
      ::close(myMaster);
  }

  FakeCarrierDetect(const FakeCarrierDetect &) = delete;
  FakeCarrierDetect &operator=(const FakeCarrierDetect &) = delete;

  /// Whether the pseudo-terminal was made and its slave opened as a serial
  /// port.
  bool isOpen() const { return myOpenResult == 0; }
  /// What OvSerialConnection::open answered (-1 when no pseudo-terminal).
  int openResult() const { return myOpenResult; }
  const std::string &slaveName() const { return mySlaveName; }

  /// Raises (pressed) or drops (released) the carrier-detect line.
  void setCarrier(bool up) { myCarrier = up; }
  bool carrier() const { return myCarrier; }
  /// How many times the modem lines were read (getDCD and friends).
  int queries() const { return myQueries; }

protected:
  int getModemBits() override
  {
    ++myQueries;
    return myCarrier ? TIOCM_CD : 0;
  }

private:
  int myMaster = -1;
  std::string mySlaveName;
  int myOpenResult = -1;
  std::atomic<bool> myCarrier{false};
  std::atomic<int> myQueries{0};
};

#endif // TOLVANE_TESTS_FAKECARRIERDETECT_H
