#ifndef TOLVANE_TESTS_TEMPDIR_H
#define TOLVANE_TESTS_TEMPDIR_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

/// Everything in the file, as bytes; empty when it cannot be read.
inline std::string readFileText(const std::string &path)
{
  std::string text;
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return text;
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
    text.append(buffer, got);
  fclose(file);
  return text;
}

/// Writes the bytes to the file, replacing what it held; false on failure.
inline bool writeFileText(const std::string &path, const std::string &text)
{
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  bool isOk = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && isOk;
}

/// A fresh directory of its own, removed with all it holds at the end.
///
/// The name carries a random part, so suites run side by side by ctest -j
/// never meet. Removal takes back permissions first: some tests leave
/// directories unreadable on purpose.
class TempDir
{
public:
  /// Made under $TMPDIR (else /tmp), or under base when one is given.
  explicit TempDir(const char *stem = "tolvane", const char *base = nullptr)
  {
    if (base == nullptr || base[0] == '\0')
      base = getenv("TMPDIR");
    if (base == nullptr || base[0] == '\0')
      base = "/tmp";
    std::string pattern = std::string(base) + "/" + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr)
      myPath = name.data();
  }
  ~TempDir()
  {
    if (!myPath.empty())
      removeTree(myPath);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  /// False when the directory could not be made.
  bool ok() const { return !myPath.empty(); }
  const std::string &path() const { return myPath; }
  /// The full name of an entry of the directory.
  std::string file(const std::string &name) const { return myPath + "/" + name; }

  /// Writes text into a file of the directory; its full name.
  std::string write(const std::string &name, const std::string &text) const
  {
    std::string full = file(name);
    writeFileText(full, text);
    return full;
  }
  std::string read(const std::string &name) const { return readFileText(file(name)); }

  /// Names in the directory, without "." and "..".
  std::vector<std::string> entries() const { return listDir(myPath); }

  static void removeTree(const std::string &path)
  {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
      return;
    if (!S_ISDIR(info.st_mode))
    {
      unlink(path.c_str());
      return;
    }
    chmod(path.c_str(), 0700);
    for (const std::string &name : listDir(path))
      removeTree(path + "/" + name);
    rmdir(path.c_str());
  }

private:
  static std::vector<std::string> listDir(const std::string &path)
  {
    std::vector<std::string> names;
    DIR *dir = opendir(path.c_str());
    if (dir == nullptr)
      return names;
    while (struct dirent *entry = readdir(dir))
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
        names.push_back(entry->d_name);
    closedir(dir);
    return names;
  }

  std::string myPath;
};

#endif
