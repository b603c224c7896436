#ifndef OVMAPFILEPATH_H
#define OVMAPFILEPATH_H

#include <string>

/// Resolves the path under which a map file is opened on disk, and checks
/// map file names received from a peer before they are used as paths.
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

  /// Whether a file name that came from a peer may be used below the map's
  /// base directory: it must be non-empty, relative (no leading '/' or '\\'
  /// and no drive letter) and hold no ".." component (either separator
  /// counts). A refused name is logged (Normal).
  static bool isSafePeerFileName(const char *fileName);
};

#endif // OVMAPFILEPATH_H
