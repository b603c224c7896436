/*
 * Presents the cameras of several robots as one collection. addRobot() stores a member and
 * rebuilds the merged name list, which isEmpty() and getCameraNames() read under the lock. Camera
 * objects, display names, commands and parameters are not copied but looked up at the members on
 * every call, in joining order. hasCommand() is the exception: it records what members offer, and
 * after setInitialized(true) it answers from that record alone.
 */
#include "OvQRobotUnionStartupCameraCollectionData.h"

#include "OvQAssert.h"
#include "OvQCameraData.h"
#include "OvQRobotToolkit.h"

#include <algorithm>

OvQRobotUnionStartupCameraCollectionData::OvQRobotUnionStartupCameraCollectionData(int robotId)
  : OvQCameraCollectionData(robotId, nullptr)
{
}

OvQRobotUnionStartupCameraCollectionData::~OvQRobotUnionStartupCameraCollectionData() = default;

bool OvQRobotUnionStartupCameraCollectionData::isEmpty()
{
  lock("OvQRobotUnionStartupCameraCollectionData::isEmpty()");
  bool result = myCameraNames.isEmpty();
  unlock("OvQRobotUnionStartupCameraCollectionData::isEmpty()");
  return result;
}

QStringList OvQRobotUnionStartupCameraCollectionData::getCameraNames()
{
  lock("OvQRobotUnionStartupCameraCollectionData::getCameraNames()");
  // The copy is made while the lock is held, so the caller gets a list that later merges don't
  // change.
  QStringList names(myCameraNames);
  unlock("OvQRobotUnionStartupCameraCollectionData::getCameraNames()");
  return names;
}

OvQCameraData *OvQRobotUnionStartupCameraCollectionData::getCameraData(const QString &cameraName)
{
  // The passes are the outer loop, so a better camera at a later member beats a weaker one at an
  // earlier member. If the first member's camera has only ranges and the second's has ranges,
  // modes and is usable, pass 0 skips the first and returns the second. Without the second member,
  // pass 1 returns the first.
  for (int pass = 0; pass < 3; ++pass)
  {
    for (const QPointer<OvQCameraCollectionData> &data : myMembers)
    {
      if (!OVQ_ASSERT(data != NULL))
        continue;
      OvQCameraData *camera = data->getCameraData(cameraName);
      if (camera == nullptr)
        continue;
      bool isChosen;
      if (pass == 0)
        isChosen = camera->hasRanges() && camera->isUsable() && camera->hasModes();
      else if (pass == 1)
        isChosen = camera->hasRanges() || camera->isUsable() || camera->hasModes();
      else
        isChosen = true;
      if (isChosen)
        return camera;
    }
  }
  return nullptr;
}

OvQVideoData *OvQRobotUnionStartupCameraCollectionData::getVideoData(const QString &cameraName)
{
  for (const QPointer<OvQCameraCollectionData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    if (data->getVideoData(cameraName) != nullptr)
      return data->getVideoData(cameraName);
  }
  return nullptr;
}

QString OvQRobotUnionStartupCameraCollectionData::getDisplayName(const QString &cameraName)
{
  // Only a null name is refused; an empty one is passed on to the members.
  if (!OVQ_ASSERT(!cameraName.isNull()))
    return QString("");
  for (const QPointer<OvQCameraCollectionData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    QString name = data->getDisplayName(cameraName);
    // An empty text counts as no answer, so the next member is tried.
    if (!name.isEmpty())
      return name;
  }
  return QString("");
}

QStringList OvQRobotUnionStartupCameraCollectionData::getCommands(const QString &cameraName)
{
  for (const QPointer<OvQCameraCollectionData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    QStringList commands = data->getCommands(cameraName);
    if (!commands.isEmpty())
      return commands;
  }
  return QStringList();
}

QStringList OvQRobotUnionStartupCameraCollectionData::getParamNames(const QString &cameraName)
{
  for (const QPointer<OvQCameraCollectionData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    QStringList params = data->getParamNames(cameraName);
    if (!params.isEmpty())
      return params;
  }
  return QStringList();
}

bool OvQRobotUnionStartupCameraCollectionData::hasCommand(const QString &cameraName,
                                                                const QString &command)
{
  if (!OVQ_ASSERT(!cameraName.isNull() && !command.isNull()))
    return false;
  std::string key = cameraName.toLatin1().toStdString();
  if (isInitialized())
  {
    // find() is used because operator[] would add an empty entry for each unknown camera asked
    // about.
    auto found = myCameraCommands.find(key);
    return found != myCameraCommands.end() && found->second.contains(command);
  }
  bool isOffered = false;
  for (const QPointer<OvQCameraCollectionData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    if (data->hasCommand(cameraName, command))
    {
      isOffered = true;
      break;
    }
  }
  if (!isOffered)
    return false;
  // The first command found for a camera creates its list here; the check below keeps repeated
  // questions from storing a command twice.
  QStringList &commands = myCameraCommands[key];
  if (!commands.contains(command))
    commands.append(command);
  return true;
}

void OvQRobotUnionStartupCameraCollectionData::setInitialized(bool value)
{
  // hasCommand() is called for its side effect of filling myCameraCommands. This has to happen
  // before the base call, since an initialized collection no longer asks its members.
  const QStringList cameras = getCameraNames();
  for (const QString &camera : cameras)
  {
    const QStringList commands = getCommands(camera);
    for (const QString &command : commands)
      hasCommand(camera, command);
  }
  OvQCameraCollectionData::setInitialized(value);
}

void OvQRobotUnionStartupCameraCollectionData::addRobot(int aRobotId)
{
  if (!OVQ_ASSERT(aRobotId != robotId()))
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(aRobotId);
  OvQCameraCollectionData *data = (toolkit != nullptr) ? toolkit->getCameraCollectionData() : nullptr;
  if (data == nullptr)
    return;
  // The member must be in the list before the merge, which reads myMembers and chooses its path by
  // their number.
  myMembers.append(QPointer<OvQCameraCollectionData>(data));
  mergeCameraNames();
}

void OvQRobotUnionStartupCameraCollectionData::mergeCameraNames()
{
  // A sole member's names are taken in its own order, without sorting by camera data. They replace
  // the old list, so names left from robots removed earlier disappear here.
  if (myMembers.size() == 1)
  {
    QStringList names;
    for (const QString &name : myMembers.first()->getCameraNames())
      names << (name.isNull() ? QString("") : name);
    lock("OvQRobotUnionStartupCameraCollectionData::addRobot()");
    myCameraNames = names;
    unlock("OvQRobotUnionStartupCameraCollectionData::addRobot()");
    return;
  }

  QStringList names;
  int largest = 0;
  for (const QPointer<OvQCameraCollectionData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    // If no member has a name, largest stays 0 and the merged list becomes empty.
    largest = std::max(largest, static_cast<int>(data->getCameraNames().size()));
  }
  if (largest > 0)
  {
    // Cameras with camera data first, then the others; each name once.
    for (int pass = 0; pass < 2; ++pass)
    {
      for (const QPointer<OvQCameraCollectionData> &data : myMembers)
      {
        if (!OVQ_ASSERT(data != NULL))
          continue;
        for (const QString &name : data->getCameraNames())
        {
          QString camera = name.isNull() ? QString("") : name;
          // Pass 0 takes a name only from a member that has camera data for it; pass 1 takes the
          // rest. Say one member lists a, b with data for b, and the next lists c, a with data for
          // c: pass 0 gives b, c and pass 1 adds a, so the result is b, c, a.
          if (pass == 0 && data->getCameraData(camera) == nullptr)
            continue;
          if (!names.contains(camera))
            names << camera;
        }
      }
    }
  }
  // The members are asked before this point, so the lock covers just the assignment.
  lock("OvQRobotUnionStartupCameraCollectionData::addRobot()");
  myCameraNames = names;
  unlock("OvQRobotUnionStartupCameraCollectionData::addRobot()");
}

void OvQRobotUnionStartupCameraCollectionData::removeRobot(int aRobotId)
{
  for (int i = 0; i < myMembers.size(); ++i)
  {
    OvQCameraCollectionData *data = myMembers.at(i).data();
    if (!OVQ_ASSERT(data != NULL))
      continue;
    if (data->robotId() == aRobotId)
    {
      // The merged names are left alone here; the next addRobot() rebuilds them from the members
      // then present.
      myMembers.removeAt(i);
      return;
    }
  }
}
