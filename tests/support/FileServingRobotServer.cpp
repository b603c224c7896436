/*
 * Plays the file-transfer side of a robot server out of a local folder. serveFiles registers a
 * handler for each chosen request; a handler decodes the request, maps its path beneath myRoot
 * with resolve and replies under the request's own name. An upload spans several requests, tied
 * together by its robot path in myUploads. Download packets and delete replies pass through
 * sendOrHold, which can queue them until releaseHeld, while other replies are sent at once. The
 * settings, uploads and queue are shared between the handlers and the test's calls under
 * myFileMutex.
 */
#include "FileServingRobotServer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{
// Bytes of file data in a full upload packet; interleaved uploads are
// acknowledged after each of these.
const std::uint32_t UPLOAD_CHUNK = 30000;
// A listing packet is closed before it grows past this.
const std::size_t LISTING_PACKET_LIMIT = 28000;
const int KIND_DIRECTORY = 1;
const int KIND_FILE = 2;
// The one upload reply that is not final: 0 means saved, and the other codes end the upload as
// failed.
const int READY_FOR_NEXT = 10;

// Upload packet codes.
const int PUT_START = 0;
const int PUT_DATA = 1;
const int PUT_END = 2;
const int PUT_CANCEL = 3;

bool isDirectory(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentOf(const std::string &path)
{
  std::string::size_type cut = path.rfind('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

std::string baseOf(const std::string &path)
{
  std::string::size_type cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The modified time goes out before the accessed time, and the three numbers take 32 bits each.
WireWriter &writeEntry(WireWriter &writer, const FileServingRobotServer::Entry &entry)
{
  return writer.str(entry.name)
      .u32(static_cast<std::uint32_t>(entry.modified))
      .u32(static_cast<std::uint32_t>(entry.accessed))
      .u32(static_cast<std::uint32_t>(entry.size));
}

// Size of an entry on the wire.
std::size_t entrySize(const FileServingRobotServer::Entry &entry)
{
  // One byte beyond the name's text, then three 4-byte numbers: "map" counts as 3 + 1 + 12 = 16.
  return entry.name.size() + 1 + 12;
}
} // namespace

FileServingRobotServer::FileServingRobotServer(const std::string &rootFolder) : myRoot(rootFolder) {}

// The argument is a mask of request bits, and a request whose bit is clear is neither offered nor
// answered. The handlers keep this object's address, so it must stay alive while they can be
// called.
void FileServingRobotServer::serveFiles(unsigned requests)
{
  if (requests & LISTING)
  {
    offer("getDirListing");
    replyWith("getDirListing", [this](ScriptedRobotServer &, const RobotRequest &request) {
      answerListing("getDirListing", request, false);
    });
  }
  if (requests & LISTING_MULTIPLE_PACKETS)
  {
    offer("getDirListingMultiplePackets");
    replyWith("getDirListingMultiplePackets", [this](ScriptedRobotServer &, const RobotRequest &request) {
      answerListing("getDirListingMultiplePackets", request, true);
    });
  }
  const std::pair<unsigned, const char *> gets[] = {{GET_FILE, "getFile"},
                                                    {GET_FILE_WITH_TIMESTAMP, "getFileWithTimestamp"}};
  for (const auto &get : gets)
  {
    if ((requests & get.first) == 0)
      continue;
    const std::string name = get.second;
    const bool withTimestamp = get.first == GET_FILE_WITH_TIMESTAMP;
    offer(name);
    // The name and flag are captured by value because they are locals of this loop pass, gone
    // before the handler runs.
    replyWith(name, [this, name, withTimestamp](ScriptedRobotServer &, const RobotRequest &request) {
      answerGet(name, request, withTimestamp);
    });
  }
  const std::pair<unsigned, const char *> puts[] = {{PUT_FILE, "putFile"},
                                                    {PUT_FILE_INTERLEAVED, "putFileInterleaved"}};
  for (const auto &put : puts)
  {
    if ((requests & put.first) == 0)
      continue;
    const std::string name = put.second;
    const bool interleaved = put.first == PUT_FILE_INTERLEAVED;
    offer(name);
    replyWith(name, [this, name, interleaved](ScriptedRobotServer &, const RobotRequest &request) {
      answerPut(name, request, interleaved, false);
    });
  }
  if (requests & DELETE_FILE)
  {
    offer("deleteFile");
    replyWith("deleteFile",
              [this](ScriptedRobotServer &, const RobotRequest &request) { answerDelete(request); });
  }
  if (requests & DEFAULT_DIR)
  {
    offer("getDefaultUploadDownloadDir");
    replyWith("getDefaultUploadDownloadDir",
              [this](ScriptedRobotServer &, const RobotRequest &request) { answerDefaultDir(request); });
  }
}

void FileServingRobotServer::setDefaultDir(const std::string &dir)
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  myDefaultDir = dir;
}

// The folder is matched by the exact text the client sends, before any path clean-up, so "maps"
// and "maps/" are two different keys. An earlier scripted error is dropped because answerListing
// looks at errors first and would go on giving it.
void FileServingRobotServer::scriptListing(const std::string &dir, const std::vector<Entry> &entries)
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  myScriptedListings[dir] = entries;
  myScriptedErrors.erase(dir);
}

void FileServingRobotServer::scriptListingError(const std::string &dir, int code)
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  myScriptedErrors[dir] = code;
  myScriptedListings.erase(dir);
}

void FileServingRobotServer::setChunkSize(std::size_t bytes)
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  // At least one byte: with an empty buffer fread would return 0 at once and each file would look
  // empty.
  myChunkSize = std::max<std::size_t>(bytes, 1);
}

// The count starts anew with each download and is compared with the bytes sent before a packet.
// With chunks of 1000 and a hold after 2500, the packets starting at 0, 1000 and 2000 go out and
// the one at 3000 is held. Delete replies are held whatever the count.
void FileServingRobotServer::holdAfter(std::size_t bytes)
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  myIsHolding = true;
  myHoldAfter = bytes;
}

// Packets already queued stay there, and later ones still line up behind them until releaseHeld
// empties the queue.
void FileServingRobotServer::clearHold()
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  myIsHolding = false;
}

// Sends in the order of arrival, under the lock so that no handler can queue or send a packet in
// between. Holding itself stays on, so a later download can be held again.
void FileServingRobotServer::releaseHeld()
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  for (const auto &held : myHeld)
    send(held.first, held.second);
  myHeld.clear();
}

std::size_t FileServingRobotServer::heldCount() const
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  return myHeld.size();
}

// When off, interleaved uploads get no READY_FOR_NEXT, but failures and the final result are still
// reported.
void FileServingRobotServer::setAcknowledgeUploads(bool acknowledge)
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  myAcknowledgeUploads = acknowledge;
}

std::vector<std::string> FileServingRobotServer::refusedPaths() const
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  return myRefused;
}

std::size_t FileServingRobotServer::uploadCancelCount() const
{
  std::lock_guard<std::mutex> lock(myFileMutex);
  return myCancelCount;
}

// Call with myFileMutex held, since a refusal is recorded in myRefused. Backslashes count as
// slashes and empty components vanish, so "/maps//a.map" becomes myRoot + "/maps/a.map", and an
// empty path gives myRoot itself. A "." or ".." component anywhere refuses the whole path, leaving
// localPath untouched.
bool FileServingRobotServer::resolve(const std::string &robotPath, std::string *localPath)
{
  std::string path = robotPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string joined;
  bool isRefused = false;
  std::string::size_type start = 0;
  while (start <= path.size())
  {
    std::string::size_type end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component == "." || component == "..")
      isRefused = true;
    else if (!component.empty())
      joined += "/" + component;
    start = end + 1;
  }
  if (isRefused)
  {
    myRefused.push_back(robotPath);
    return false;
  }
  *localPath = myRoot + joined;
  return true;
}

// Call with myFileMutex held. The queue is shared by all request names, so one held download
// packet also delays a later delete reply.
void FileServingRobotServer::sendOrHold(const std::string &name, const WireWriter &packet, bool hold)
{
  // Whatever comes after a held packet waits behind it, as it would behind
  // a server still busy sending.
  if (hold || !myHeld.empty())
    myHeld.emplace_back(name, packet);
  else
    send(name, packet);
}

// The contents come from a scripted error, else a scripted listing, else the local folder. Error 1
// is a refused path and 2 a folder that cannot be opened. Directories and files are gathered
// apart, because both packet forms send directories first.
void FileServingRobotServer::answerListing(const std::string &name, const RobotRequest &request,
                                           bool multiple)
{
  if (request.kind != RobotRequest::ONCE)
    return;
  WireReader reader(request.data);
  const std::string dir = reader.str();

  std::lock_guard<std::mutex> lock(myFileMutex);
  std::vector<Entry> dirs;
  std::vector<Entry> files;
  int error = 0;
  auto scriptedError = myScriptedErrors.find(dir);
  auto scripted = myScriptedListings.find(dir);
  std::string local;
  if (scriptedError != myScriptedErrors.end())
  {
    error = scriptedError->second;
  }
  else if (scripted != myScriptedListings.end())
  {
    for (const Entry &entry : scripted->second)
      (entry.isDir ? dirs : files).push_back(entry);
  }
  else if (!resolve(dir, &local))
  {
    error = 1;
  }
  else if (DIR *handle = opendir(local.c_str()))
  {
    while (struct dirent *item = readdir(handle))
    {
      const std::string itemName = item->d_name;
      if (itemName == "." || itemName == "..")
        continue;
      struct stat st;
      // An entry can vanish between readdir and stat, or be a link to nothing; it is left out
      // rather than failing the listing.
      if (stat((local + "/" + itemName).c_str(), &st) != 0)
        continue;
      Entry entry;
      entry.name = itemName;
      entry.isDir = S_ISDIR(st.st_mode);
      entry.accessed = static_cast<std::int32_t>(st.st_atime);
      entry.modified = static_cast<std::int32_t>(st.st_mtime);
      entry.size = entry.isDir ? 0 : static_cast<std::int32_t>(st.st_size);
      (entry.isDir ? dirs : files).push_back(entry);
    }
    closedir(handle);
    auto byName = [](const Entry &a, const Entry &b) { return a.name < b.name; };
    // readdir gives no fixed order, so sorting makes the replies repeatable. Scripted entries keep
    // the order the test gave them.
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
  }
  else
  {
    error = 2;
  }

  if (!multiple)
  {
    if (error != 0)
    {
      send(name, WireWriter().u16(static_cast<std::uint16_t>(error)));
      return;
    }
    // One packet holds what fits of each group.
    WireWriter packet;
    // The fixed part: 2 bytes of status, 1 beyond the folder's text and two 2-byte counts make 7.
    std::size_t size = dir.size() + 7;
    std::vector<const Entry *> sentDirs;
    std::vector<const Entry *> sentFiles;
    // The size grows even for an entry that does not fit, so after the first one left out
    // everything later is left out too, files included.
    for (const Entry &entry : dirs)
      if ((size += entrySize(entry)) < LISTING_PACKET_LIMIT)
        sentDirs.push_back(&entry);
    for (const Entry &entry : files)
      if ((size += entrySize(entry)) < LISTING_PACKET_LIMIT)
        sentFiles.push_back(&entry);
    packet.u16(0).str(dir).u16(static_cast<std::uint16_t>(sentDirs.size()));
    for (const Entry *entry : sentDirs)
      writeEntry(packet, *entry);
    packet.u16(static_cast<std::uint16_t>(sentFiles.size()));
    for (const Entry *entry : sentFiles)
      writeEntry(packet, *entry);
    send(name, packet);
    return;
  }

  if (error != 0)
  {
    send(name, WireWriter().u16(static_cast<std::uint16_t>(error)));
    // The empty packet ends the reply after an error as well, so a client waiting for it is not
    // left hanging.
    send(name, WireWriter());
    return;
  }
  // Packets of (kind, entry) records, then the empty packet that ends it.
  std::vector<std::pair<int, const Entry *>> records;
  for (const Entry &entry : dirs)
    records.emplace_back(KIND_DIRECTORY, &entry);
  for (const Entry &entry : files)
    records.emplace_back(KIND_FILE, &entry);
  // The records point into dirs and files, which must not change from here on.
  std::size_t next = 0;
  // The body runs at least once, so an empty folder still yields a packet with its name and a
  // count of 0 before the end.
  do
  {
    std::size_t size = dir.size() + 5;
    std::size_t last = next;
    // The first record is taken whatever its size; otherwise one too large for the limit would
    // leave last at next and the loop would never finish.
    while (last < records.size() &&
           (last == next || size + 1 + entrySize(*records[last].second) < LISTING_PACKET_LIMIT))
      size += 1 + entrySize(*records[last++].second);
    WireWriter packet;
    packet.u16(0).str(dir).u16(static_cast<std::uint16_t>(last - next));
    for (std::size_t i = next; i < last; i++)
    {
      packet.u8(static_cast<std::uint8_t>(records[i].first));
      writeEntry(packet, *records[i].second);
    }
    send(name, packet);
    next = last;
  } while (next < records.size());
  send(name, WireWriter());
}

// Sends status, path, byte count, optional timestamp and data per chunk, then a packet with count
// 0 as the end. A 2500-byte file in chunks of 1000 gives counts 1000, 1000, 500 and 0. Failures
// are a single packet of code and path: 3 for a refused path, 2 for no regular file, 4 when it
// cannot be opened.
void FileServingRobotServer::answerGet(const std::string &name, const RobotRequest &request,
                                       bool withTimestamp)
{
  if (request.kind != RobotRequest::ONCE)
    return;
  WireReader reader(request.data);
  const std::string robotPath = reader.str();

  std::lock_guard<std::mutex> lock(myFileMutex);
  std::string local;
  if (!resolve(robotPath, &local))
  {
    sendOrHold(name, WireWriter().u16(3).str(robotPath), false);
    return;
  }
  struct stat st;
  if (stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
  {
    sendOrHold(name, WireWriter().u16(2).str(robotPath), false);
    return;
  }
  FILE *file = fopen(local.c_str(), "rb");
  if (file == nullptr)
  {
    sendOrHold(name, WireWriter().u16(4).str(robotPath), false);
    return;
  }
  // Taken once before reading, so all packets of a download carry the same time.
  const std::int32_t timestamp = static_cast<std::int32_t>(st.st_mtime);
  std::vector<unsigned char> buffer(myChunkSize);
  std::size_t sent = 0;
  std::size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), file)) > 0)
  {
    WireWriter packet;
    packet.u16(0).str(robotPath).u32(static_cast<std::uint32_t>(got));
    if (withTimestamp)
      packet.i32(timestamp);
    packet.raw(buffer.data(), got);
    sendOrHold(name, packet, myIsHolding && sent >= myHoldAfter);
    sent += got;
  }
  fclose(file);
  WireWriter end;
  end.u16(0).str(robotPath).u32(0);
  if (withTimestamp)
    end.i32(timestamp);
  // The end packet obeys the hold too: a hold after 2500 on a 2500-byte file keeps back just this
  // packet.
  sendOrHold(name, end, myIsHolding && sent >= myHoldAfter);
}

// Handles one packet of an upload per call: start, data, end or cancel. Data gathers in a
// temporary file, so the final name keeps its old contents until the end packet arrives.
void FileServingRobotServer::answerPut(const std::string &name, const RobotRequest &request,
                                       bool interleaved, bool withTimestamp)
{
  if (request.kind != RobotRequest::ONCE)
    return;
  WireReader reader(request.data);
  const int code = reader.u16();
  const std::string robotPath = reader.str();
  auto reply = [&](int ret) {
    send(name, WireWriter().u16(static_cast<std::uint16_t>(ret)).str(robotPath));
  };

  std::lock_guard<std::mutex> lock(myFileMutex);
  if (code == PUT_START)
  {
    if (withTimestamp)
      reader.i32();
    // A new start for the same path discards the unfinished upload, so old data cannot mix with
    // new.
    auto previous = myUploads.find(robotPath);
    if (previous != myUploads.end())
    {
      unlink(previous->second.tempPath.c_str());
      myUploads.erase(previous);
    }
    std::string local;
    // A path such as "/" resolves to the root folder itself, which cannot be a file to write.
    if (!resolve(robotPath, &local) || baseOf(local).empty() || local == myRoot)
    {
      reply(4);
      return;
    }
    if (!isDirectory(parentOf(local)))
    {
      reply(3);
      return;
    }
    Upload upload;
    upload.finalPath = local;
    // Placed in the target's own folder so that the final rename stays within one directory.
    upload.tempPath = parentOf(local) + "/.upload-" + baseOf(local) + ".part";
    // Creates the file empty, so an upload without any data packet still saves an empty file.
    FILE *file = fopen(upload.tempPath.c_str(), "wb");
    if (file == nullptr)
    {
      reply(5);
      return;
    }
    fclose(file);
    upload.isOpen = true;
    myUploads[robotPath] = upload;
    if (interleaved && myAcknowledgeUploads)
      reply(READY_FOR_NEXT);
    return;
  }

  // Counted before the lookup, so a cancel for an unknown upload counts too.
  if (code == PUT_CANCEL)
    myCancelCount++;
  auto found = myUploads.find(robotPath);
  if (found == myUploads.end())
    return; // an upload refused at its start, or never started
  // Refers into the map, so its paths must be used before found is erased.
  Upload &upload = found->second;
  if (code == PUT_DATA)
  {
    const std::uint32_t count = reader.u32();
    const std::vector<unsigned char> bytes = reader.raw(count);
    FILE *file = fopen(upload.tempPath.c_str(), "ab");
    bool isOk = file != nullptr && reader.ok() &&
                fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may reach the disk only at fclose, so a failure there counts as a failed
    // write.
    if (file != nullptr && fclose(file) != 0)
      isOk = false;
    if (!isOk)
    {
      unlink(upload.tempPath.c_str());
      myUploads.erase(found);
      reply(5);
      return;
    }
    // A shorter packet gets no acknowledgement. For 70000 bytes sent as 30000, 30000 and 10000,
    // the client sees READY_FOR_NEXT three times, once for the start and twice here, and then the
    // final result.
    if (interleaved && myAcknowledgeUploads && count == UPLOAD_CHUNK)
      reply(READY_FOR_NEXT);
  }
  else if (code == PUT_END)
  {
    // rename replaces an existing file of that name in one step.
    const bool isSaved = rename(upload.tempPath.c_str(), upload.finalPath.c_str()) == 0;
    if (!isSaved)
      unlink(upload.tempPath.c_str());
    myUploads.erase(found);
    reply(isSaved ? 0 : 6);
  }
  else if (code == PUT_CANCEL)
  {
    // A cancel drops the partial data and gets no reply.
    unlink(upload.tempPath.c_str());
    myUploads.erase(found);
  }
}

// Replies 0 when deleted, 1 for a refused path and 2 when the path is no regular file or cannot be
// removed, so folders stay. A hold delays just the reply; the file is already gone by then.
void FileServingRobotServer::answerDelete(const RobotRequest &request)
{
  if (request.kind != RobotRequest::ONCE)
    return;
  WireReader reader(request.data);
  const std::string robotPath = reader.str();

  std::lock_guard<std::mutex> lock(myFileMutex);
  int ret = 0;
  std::string local;
  struct stat st;
  if (!resolve(robotPath, &local))
    ret = 1;
  else if (stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || unlink(local.c_str()) != 0)
    ret = 2;
  sendOrHold("deleteFile", WireWriter().u16(static_cast<std::uint16_t>(ret)).str(robotPath),
             myIsHolding);
}

void FileServingRobotServer::answerDefaultDir(const RobotRequest &request)
{
  if (request.kind != RobotRequest::ONCE)
    return;
  std::lock_guard<std::mutex> lock(myFileMutex);
  // Sent directly, so it overtakes any packets still held.
  send("getDefaultUploadDownloadDir", WireWriter().str(myDefaultDir));
}
