#ifndef OVCONFIGSECTION_H
#define OVCONFIGSECTION_H

#include <list>
#include <string>

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"

/// One named section of a configuration: a comment, a set of flags and the
/// parameters, in the order they were added.
///
/// The flags are the words of an argument builder that uses '|' as its extra
/// separator, so the full flag text is the flags joined by '|'. Flags are
/// compared exactly (case matters); parameter names without regard to case.
class OvConfigSection
{
public:
  /// A null comment is stored as the empty text; the flags start empty.
  explicit OvConfigSection(const char *name = nullptr,
                           const char *comment = nullptr);
  virtual ~OvConfigSection();
  /// Deep copy: name, comment, flags and a copy of every parameter.
  OvConfigSection(const OvConfigSection &section);
  OvConfigSection &operator=(const OvConfigSection &section);

  const char *getName() const { return myName.c_str(); }
  const char *getComment() const { return myComment.c_str(); }
  /// Null clears the comment.
  void setComment(const char *comment);
  /// The parameter list itself, for walking and editing.
  std::list<OvConfigArg> *getParams() { return &myParams; }
  const std::list<OvConfigArg> *getParams() const { return &myParams; }
  /// The flags joined by '|' (empty when there are none).
  const char *getFlags() const;

  /// The last parameter named name (ignoring case), saved unknown entries
  /// skipped; null when there is none.
  OvConfigArg *findParam(const char *name);

  /// Exact, case-sensitive comparison with each flag.
  bool hasFlag(const char *flag) const;
  /// Adds each word of flags (split on white space and '|') that is not a
  /// flag yet, at the end.
  bool addFlags(const char *flags, bool isQuiet = false);
  /// Removes every flag equal to flag (case-sensitive).
  bool remFlag(const char *flag);
  /// Removes every saved unknown entry named name (ignoring case); true when
  /// one was removed.
  bool remStringHolder(const char *name);

protected:
  /// Sets the builder's full text back to the flags joined by '|'; a removal
  /// from the builder would otherwise join them with blanks.
  void rebuildFlagText();

  std::string myName;
  std::string myComment;
  OvArgumentBuilder *myFlags;
  std::list<OvConfigArg> myParams;
};

#endif // OVCONFIGSECTION_H
