#ifndef OVARGUMENTBUILDER_H
#define OVARGUMENTBUILDER_H

#include <cstddef>
#include <string>
#include <vector>

/// Turns a line of text into an argument count and an array of argument
/// texts, the way a shell hands a program its arguments, and keeps the whole
/// text beside them.
///
/// Words are split on white space and on one optional extra separator
/// character; a backslash directly before a blank keeps the blank in the word.
/// Quotes are ordinary characters while splitting; compressQuoted joins quoted
/// runs afterwards.
///
/// At most getMaxArgs() - 1 arguments are stored. Removing an argument does not
/// release its text: a pointer taken to it stays valid until the builder is
/// destroyed.
class OvArgumentBuilder
{
public:
  /// Texts longer than this are cut before a splitting add.
  static constexpr size_t MAX_ADD_LENGTH = 9999;

  /// argvLen is the capacity of the argument array; extraSpaceChar is an extra
  /// separator character, '\0' for none.
  explicit OvArgumentBuilder(unsigned int argvLen = 512,
                             char extraSpaceChar = '\0');
  OvArgumentBuilder(const OvArgumentBuilder &builder);
  OvArgumentBuilder &operator=(const OvArgumentBuilder &builder);
  virtual ~OvArgumentBuilder();

  /// Formats (truncating at 9999 characters) and appends the words.
  void add(const char *str, ...) __attribute__((format(printf, 2, 3)));
  /// Adds the words of str at position (-1 or beyond the count appends).
  void addPlain(const char *str, int position = -1);
  /// Adds str as one argument, unsplit.
  void addPlainAsIs(const char *str, int position = -1);
  /// Adds the words of each string; string i goes to position + i (negative
  /// position: every string is appended).
  void addStrings(const char *const *argv, int argc, int position = -1);
  void addStrings(int argc, const char *const *argv, int position = -1);
  /// Adds each string as one argument; string i goes to position + i.
  void addStringsAsIs(int argc, const char *const *argv, int position = -1);

  /// Removes argument which; later ones move down. The text stays valid until
  /// the builder is destroyed.
  void removeArg(size_t which, bool isRebuildFullString = false);

  unsigned int getArgc() const { return myArgc; }
  char **getArgv() const { return myArgv; }
  unsigned int getMaxArgs() const { return myMaxArgs; }
  /// The text of argument whichArg, or null when it is not below the count.
  const char *getArg(size_t whichArg) const;

  const char *getFullString() const { return myFullString.c_str(); }
  void setFullString(const char *str);
  const char *getExtraString() const { return myExtraString.c_str(); }
  void setExtraString(const char *str);
  char getSeparator() const { return mySeparator; }

  /// When true, an add of an all-white-space text is not logged.
  void setQuiet(bool isQuiet) { myQuiet = isQuiet; }
  bool getQuiet() const { return myQuiet; }

  /// Logs the count and each argument at level Terse.
  void log() const;

  bool isArgBool(size_t whichArg) const;
  bool getArgBool(size_t whichArg, bool *ok = nullptr) const;
  bool isArgInt(size_t whichArg) const;
  int getArgInt(size_t whichArg, bool *ok = nullptr) const;
  bool isArgDouble(size_t whichArg) const;
  double getArgDouble(size_t whichArg, bool *ok = nullptr) const;

  /// Joins runs of arguments between double quotes into one argument,
  /// optionally without the quotes. The full string is not changed.
  void compressQuoted(bool stripQuotes = false);

protected:
  /// Splits str into words and adds them at position.
  void internalAdd(const char *str, int position = -1);
  /// Adds str whole as one argument at position.
  void internalAddAsIs(const char *str, int position = -1);
  /// Sets the full string to the arguments joined by single blanks.
  void rebuildFullString();

  /// Stores one argument (len characters of str); insertAt < 0 appends,
  /// otherwise it is the insert slot and is advanced past the new argument.
  void storeArg(const char *str, size_t len, int *insertAt);
  /// Keeps a text that is no longer in the array alive until destruction.
  void retire(char *text);
  void copyFrom(const OvArgumentBuilder &builder);
  void releaseAll();

  unsigned int myArgc;
  char **myArgv;
  unsigned int myMaxArgs;
  std::string myExtraString;
  std::string myFullString;
  bool myFirstAdd;
  char mySeparator;
  bool myQuiet;
  /// Texts of removed or replaced arguments, released on destruction.
  std::vector<char *> myRetiredArgs;
};

#endif // OVARGUMENTBUILDER_H
