#ifndef TOLVANE_FUZZ_FUZZTOOLKIT_H
#define TOLVANE_FUZZ_FUZZTOOLKIT_H

// What the toolkit targets share: one headless application object with a
// robot registered as the current robot, the delivery of posted events
// without a clock, and the names the server lists for a target's producers
// (the client connected to that server is FuzzClient.h's RobotClient).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzClient.h"
#include "FuzzSupport.h"

namespace fuzz
{
/// The robot id of the registered robot.
extern const int ROBOT_ID;

/// Once per process: QT_QPA_PLATFORM=offscreen, settings under the scratch
/// folder, the application object, a quiet log and Qt message channel
/// (FUZZ_LOG=1 keeps both) and a networked robot that never connects,
/// registered as the current robot ROBOT_ID.
void startToolkit();

/// Delivers the events posted so far, deferred deletions included.
void processEvents();

/// The request names the server lists for each toolkit target, in the
/// order of the records' name selectors (FuzzToolkit.cpp says which flag
/// bits add which names).
std::vector<std::string> producerNames(std::uint8_t flags);
std::vector<std::string> mapDownloadNames(std::uint8_t flags);
std::vector<std::string> serviceNames();
/// The selector of the name in the list; aborts for a name not there.
std::uint8_t selectorOf(const std::vector<std::string> &names, const std::string &name);

} // namespace fuzz

#endif // TOLVANE_FUZZ_FUZZTOOLKIT_H
