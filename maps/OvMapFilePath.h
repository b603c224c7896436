#ifndef OVMAPFILEPATH_H
#define OVMAPFILEPATH_H

#include <string>

/// Resolves the path under which a map file is opened on disk, and reduces a
/// map file name received from a peer to a name that may become a local path.
///
/// A peer's file name is an identifier (a map id compares it, and the
/// map-change protocol matches it against the server's own name), so it is
/// kept whole everywhere else; only where it names a local file is it cut
/// down with toLocalBaseName.
class OvMapFilePath
{
public:
  /// The path of fileName relative to baseDirectory: a name beginning with
  /// '/' or '\\', or an empty base directory, leaves the name unchanged;
  /// otherwise the base directory, one '/' unless it already ends in a
  /// separator, and the name. With isMatchCase, the directory and file name
  /// are looked up with the case they have on disk. A null name, or a path
  /// that cannot be split or resolved, gives the empty text. The base
  /// directory given is never changed.
  static std::string createRealFileName(const char *baseDirectory,
                                        const char *fileName,
                                        bool isMatchCase);

  /// The plain base name of a file name that came from a peer, for use as a
  /// local file name inside a folder of the user's: the part after the last
  /// '/' or '\\', without leading dots, so it holds no separator, is never
  /// "." or ".." and names no hidden file. Empty when nothing is left (a null
  /// or empty name, "..", a name ending in a separator); the caller refuses
  /// that. A name that had to be cut down is logged (Normal).
  static std::string toLocalBaseName(const char *fileName);
};

#endif // OVMAPFILEPATH_H
