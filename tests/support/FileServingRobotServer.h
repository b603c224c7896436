#ifndef TOLVANE_TESTS_FILESERVINGROBOTSERVER_H
#define TOLVANE_TESTS_FILESERVINGROBOTSERVER_H

#include "ScriptedRobotServer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

/// A scripted robot server that serves a real folder of the test's: it
/// answers the directory listing, download, upload, delete and default
/// directory requests from that folder, in the wire forms the network
/// client's file services read.
///
///   TempDir root;
///   FileServingRobotServer server(root.path());
///   server.serveFiles();                       // before start
///   server.start();
///   ... connect a client or a toolkit to server.port() ...
///
/// Robot paths are relative to the folder, "/" separated; the top directory
/// is "". A leading "/" is ignored. A path with a "." or ".." component, or
/// one naming something outside the folder, is refused (and recorded: see
/// refusedPaths()). Listings hold every entry but "." and "..", directories
/// first, each group sorted by name; an entry is (name, modification time,
/// last access time, size), times in seconds since 1970.
///
/// Uploads are written to a hidden temporary name in the target folder and
/// renamed when the end packet arrives; a cancelled one leaves nothing. In
/// the interleaved forms the server acknowledges the start packet and every
/// full data packet with code 10.
///
/// Result codes sent: listing 1 refused, 2 no such folder; download 2 no
/// such file, 3 refused name, 4 read error; delete 1 refused, 2 no such file;
/// upload 2 refused folder, 3 no such folder, 4 refused name, 6 save error.
///
/// Everything else of ScriptedRobotServer stays usable: offer other names,
/// closeClient() for a lost connection, the request observers.
class FileServingRobotServer : public ScriptedRobotServer
{
public:
  /// The requests serveFiles() may offer.
  enum Request : unsigned
  {
    LISTING = 1u << 0,                 ///< "getDirListing"
    LISTING_MULTIPLE_PACKETS = 1u << 1, ///< "getDirListingMultiplePackets"
    GET_FILE = 1u << 2,                ///< "getFile"
    GET_FILE_WITH_TIMESTAMP = 1u << 3, ///< "getFileWithTimestamp"
    PUT_FILE = 1u << 4,                ///< "putFile"
    PUT_FILE_INTERLEAVED = 1u << 5,    ///< "putFileInterleaved"
    DELETE_FILE = 1u << 6,             ///< "deleteFile"
    DEFAULT_DIR = 1u << 7,             ///< "getDefaultUploadDownloadDir"
    /// What serveFiles() offers by default.
    DEFAULT_REQUESTS = LISTING_MULTIPLE_PACKETS | GET_FILE | PUT_FILE | DELETE_FILE | DEFAULT_DIR
  };

  /// One entry of a scripted listing.
  struct Entry
  {
    std::string name;
    bool isDir = false;
    std::int32_t accessed = 0;
    std::int32_t modified = 0;
    std::int32_t size = 0;
  };

  /// Bytes of file data in one download packet unless changed.
  static constexpr std::size_t DEFAULT_CHUNK_SIZE = 10000;

  /// Serves the folder (which must exist and stay while the server runs).
  explicit FileServingRobotServer(const std::string &rootFolder);

  const std::string &rootFolder() const { return myRoot; }

  /// Offers the requests (a mask of Request) and answers them; before start.
  void serveFiles(unsigned requests = DEFAULT_REQUESTS);

  /// The answer to "getDefaultUploadDownloadDir"; "" unless set.
  void setDefaultDir(const std::string &dir);

  /// The listing of dir answers these entries, in this order, instead of the
  /// folder's (names are sent as given: "/", "..", very long ones).
  void scriptListing(const std::string &dir, const std::vector<Entry> &entries);
  /// The listing of dir answers the error code instead.
  void scriptListingError(const std::string &dir, int code);

  /// Bytes of file data per download packet.
  void setChunkSize(std::size_t bytes);
  /// From now until clearHold(): a download sends packets while fewer than
  /// bytes of its data have gone, then holds the rest (the end packet
  /// included) until releaseHeld(); holdAfter(0) holds a whole download.
  /// Deletes hold their answer. Whatever a download or a delete sends after
  /// a held packet is held behind it, as behind a server still busy sending.
  void holdAfter(std::size_t bytes);
  void clearHold();
  /// Sends everything held, in order.
  void releaseHeld();
  /// Packets held now.
  std::size_t heldCount() const;
  /// false: interleaved uploads get no acknowledgement (the client waits).
  void setAcknowledgeUploads(bool acknowledge);

  /// The robot paths refused so far, in order.
  std::vector<std::string> refusedPaths() const;
  /// Upload cancel packets received.
  std::size_t uploadCancelCount() const;

private:
  struct Upload
  {
    std::string tempPath;
    std::string finalPath;
    bool isOpen = false;
  };

  // Each runs on the server's thread.
  void answerListing(const std::string &name, const RobotRequest &request, bool multiple);
  void answerGet(const std::string &name, const RobotRequest &request, bool withTimestamp);
  void answerPut(const std::string &name, const RobotRequest &request, bool interleaved,
                 bool withTimestamp);
  void answerDelete(const RobotRequest &request);
  void answerDefaultDir(const RobotRequest &request);

  // The local path of a robot path; false (recorded) when refused.
  bool resolve(const std::string &robotPath, std::string *localPath);
  // Sends now, or holds when a hold applies.
  void sendOrHold(const std::string &name, const WireWriter &packet, bool hold);

  const std::string myRoot;
  mutable std::mutex myFileMutex;
  std::string myDefaultDir;
  std::map<std::string, std::vector<Entry>> myScriptedListings;
  std::map<std::string, int> myScriptedErrors;
  std::size_t myChunkSize = DEFAULT_CHUNK_SIZE;
  bool myIsHolding = false;
  std::size_t myHoldAfter = 0;
  std::vector<std::pair<std::string, WireWriter>> myHeld;
  bool myAcknowledgeUploads = true;
  std::vector<std::string> myRefused;
  std::size_t myCancelCount = 0;
  std::map<std::string, Upload> myUploads; // by robot path as sent
};

#endif // TOLVANE_TESTS_FILESERVINGROBOTSERVER_H
