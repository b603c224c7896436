// The camera commands of OvQClientRobotCommander: each camera announces
// which request serves each of its command keys.

#include "OvQClientRobotCommander.h"

#include "OvNetPacket.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientRobotCommanderImpl.h"
#include "OvQRobotCommands.h"

#include <QMutexLocker>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <memory>

namespace
{
typedef OvQRobotCommands C;

/// A camera value truncated toward zero and held within [low, high]; a
/// value that is not a number counts as 0.
int truncateWithin(double value, int low, int high)
{
  // Tested first because every comparison with NaN is false: it would pass both bounds below and
  // reach the cast, which is undefined for it.
  if (std::isnan(value))
    return 0;
  // The bounds come before the cast, since converting a double that does not fit an int is
  // undefined. For the int16 range, 40000.0 comes back as 32767.
  if (value >= high)
    return high;
  if (value <= low)
    return low;
  return static_cast<int>(std::trunc(value));
}
} // namespace

// Turns the command id into a list of keys and asks the camera collection for each in turn,
// returning the first request that is not empty. An id outside the switch, or a camera with none
// of the keys, gives an empty string.
QString OvQClientRobotCommander::findCameraPacketName(int commandId, const QString &cameraName,
                                                      bool *isPlainForm)
{
  // Set before any return, so the caller's flag holds a value even when the lookup finds nothing.
  if (isPlainForm != nullptr)
    *isPlainForm = true;
  QMutexLocker locker(&myMutex);
  if (!OVQ_ASSERT(myImpl->myCameraCollection != NULL))
    return QString();

  // The keys tried for each command, in order, the first found winning.
  static const char *const resetKeys[] = {"resetCamera", "setCameraAbs", "setCameraAbsInt", nullptr};
  // The key without "Int" stands first, so a camera that announces both gets the finer hundredths
  // form.
  static const char *const driveKeys[] = {"setCameraRel", "setCameraRelInt", nullptr};
  static const char *const absoluteKeys[] = {"setCameraAbs", "setCameraAbsInt", nullptr};
  static const char *const percentKeys[] = {"setCameraPct", nullptr};
  static const char *const modeKeys[] = {"setCameraMode", nullptr};
  const char *const *keys = nullptr;
  switch (commandId)
  {
  case C::RESET_CAMERA:
    keys = resetKeys;
    break;
  case C::DRIVE_CAMERA:
    keys = driveKeys;
    break;
  case C::SET_CAMERA_ABSOLUTE:
    keys = absoluteKeys;
    break;
  case C::SET_CAMERA_PERCENT:
    keys = percentKeys;
    break;
  case C::SET_CAMERA_MODE:
    keys = modeKeys;
    break;
  default:
    return QString();
  }
  for (; *keys != nullptr; ++keys)
  {
    const QString key = QString::fromLatin1(*keys);
    const QString request = myImpl->myCameraCollection->getRequestName(cameraName, key);
    if (request.isEmpty())
      continue;
    // A camera that announces only "setCameraAbsInt" fails on the first absolute key, matches the
    // second and sets the flag to false here.
    if (isPlainForm != nullptr && key.endsWith(QLatin1String("Int")))
      *isPlainForm = false;
    return request;
  }
  return QString();
}

bool OvQClientRobotCommander::isCameraCommandAvailable(int commandId, const QString &cameraName)
{
  return !findCameraPacketName(commandId, cameraName).isEmpty();
}

// Sends an empty packet under the camera's request. Only RESET_CAMERA has another route, for
// cameras without a "resetCamera" request.
bool OvQClientRobotCommander::sendCameraCommand(int commandId, const QString &cameraName)
{
  QString request;
  {
    QMutexLocker locker(&myMutex);
    if (!OVQ_ASSERT(myImpl->myCameraCollection != NULL))
      return false;
    if (commandId == C::RESET_CAMERA)
      request = myImpl->myCameraCollection->getRequestName(cameraName, QStringLiteral("resetCamera"));
  }
  // The lookup below would also find the absolute request for a reset, but would send it without
  // its three values. Going through the other overload writes them as zeros, and the command is
  // then posted as SET_CAMERA_ABSOLUTE, not RESET_CAMERA.
  if (commandId == C::RESET_CAMERA && request.isEmpty())
    return sendCameraCommand(C::SET_CAMERA_ABSOLUTE, cameraName, 0.0, 0.0, 0.0);
  if (request.isEmpty())
    request = findCameraPacketName(commandId, cameraName);
  if (request.isEmpty())
    return false;

  OvNetPacket packet;
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCameraCommand (%s): %s", myName.toLatin1().constData(),
        request.toLatin1().constData());
  postCameraCommandSent(commandId, cameraName);
  return true;
}

bool OvQClientRobotCommander::sendCameraCommand(int commandId, const QString &cameraName,
                                                const QString &mode, QVariant *x, QVariant *y)
{
  // Ownership is taken before anything can return, so both variants are freed on every path.
  std::unique_ptr<QVariant> ownX(x);
  std::unique_ptr<QVariant> ownY(y);
  {
    QMutexLocker locker(&myMutex);
    if (!OVQ_ASSERT(myImpl->myCameraCollection != NULL))
      return false;
  }
  const QString request = findCameraPacketName(commandId, cameraName);

  OvNetPacket packet;
  packet.strToBuf(mode.toLatin1().constData());
  // Only this mode carries coordinates. For other modes the packet holds just the mode string, and
  // x and y are freed unread.
  if (mode == QLatin1String("LookAtPoint"))
  {
    if (!ownX || !ownY)
    {
      qDebug("OvQClientRobotCommander::sendCameraCommand: %s x y coords not specified",
             request.toLatin1().constData());
      return true;
    }
    bool isXOk = false;
    bool isYOk = false;
    const int pointX = ownX->toInt(&isXOk);
    const int pointY = ownY->toInt(&isYOk);
    if (!isXOk || !isYOk)
      return true;
    // Both conversions have succeeded by now, so the mode string is followed by two four-byte
    // integers, x before y.
    packet.byte4ToBuf(pointX);
    packet.byte4ToBuf(pointY);
  }
  if (request.isEmpty())
    return true;
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCameraCommand (%s): %s", myName.toLatin1().constData(),
        request.toLatin1().constData());
  postCameraCommandSent(commandId, cameraName);
  return true;
}

bool OvQClientRobotCommander::sendCameraCommand(int commandId, const QString &cameraName,
                                                double pan, double tilt, double zoom)
{
  {
    QMutexLocker locker(&myMutex);
    if (!OVQ_ASSERT(myImpl->myCameraCollection != NULL))
      return false;
  }
  bool isPlainForm = true;
  // The name and the form must come from the same lookup, because the key that matched decides the
  // width of the fields.
  const QString request = findCameraPacketName(commandId, cameraName, &isPlainForm);
  if (request.isEmpty())
    return false;

  OvNetPacket packet;
  // Pan 12.5, tilt -3 and zoom 0 go out as 1250, -300 and 0 in two bytes each, or as 12, -3 and 0
  // in one byte each. A pan of 400 is held at 32767 in the first form and at 127 in the second.
  if (isPlainForm)
  {
    // Hundredths, each held within the int16 field.
    for (double value : {pan, tilt, zoom})
      packet.byte2ToBuf(static_cast<std::int16_t>(truncateWithin(value * 100, INT16_MIN, INT16_MAX)));
  }
  else
  {
    // Whole values, each held within the signed byte.
    for (double value : {pan, tilt, zoom})
      packet.byteToBuf(static_cast<std::int8_t>(truncateWithin(value, INT8_MIN, INT8_MAX)));
  }
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCameraCommand (%s): %s (%f, %f, %f)",
        myName.toLatin1().constData(), request.toLatin1().constData(), pan, tilt, zoom);
  postCameraCommandSent(commandId, cameraName);
  return true;
}
