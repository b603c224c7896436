#ifndef TOLVANE_TESTS_INFOLINETESTSUPPORT_H
#define TOLVANE_TESTS_INFOLINETESTSUPPORT_H

#include "OvArgumentBuilder.h"
#include "OvQArgInfo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <utility>

/// A map info line as the producer hands it to a parser: the text split at
/// white space, then quoted runs joined with their quotes kept.
inline std::unique_ptr<OvArgumentBuilder> producerLine(const std::string &text)
{
  auto line = std::make_unique<OvArgumentBuilder>(512, '\0');
  line->addPlain(text.c_str());
  line->compressQuoted(false);
  return line;
}

/// Reads one line, as the producer does, through the parser given for its
/// keyword (argument 0): the parser's result, or -1 with a test failure
/// when no parser is given for it.
inline int readByKeyword(const std::string &text,
                         std::initializer_list<std::pair<const char *, OvQArgInfo *>> parsers)
{
  std::unique_ptr<OvArgumentBuilder> line = producerLine(text);
  const std::string keyword = line->getArgc() > 0 ? line->getArg(0) : "";
  for (const auto &entry : parsers)
  {
    if (keyword == entry.first)
      return entry.second->process(line.get());
  }
  ADD_FAILURE() << "no parser for " << text;
  return -1;
}

/// The written line read back the way the producer reads the map file.
inline std::unique_ptr<OvArgumentBuilder> readBack(const OvArgumentBuilder &written)
{
  return producerLine(written.getFullString());
}

/// Owns the lines a writer appends and deletes them at the end.
struct OwnedLines
{
  std::list<OvArgumentBuilder *> lines;

  OwnedLines() = default;
  OwnedLines(const OwnedLines &) = delete;
  OwnedLines &operator=(const OwnedLines &) = delete;
  ~OwnedLines()
  {
    for (OvArgumentBuilder *line : lines)
      delete line;
  }
  std::list<OvArgumentBuilder *> *list() { return &lines; }
  size_t size() const { return lines.size(); }
  /// The full text of the line at index, or "" when there is none.
  std::string text(size_t index) const
  {
    for (OvArgumentBuilder *line : lines)
      if (index-- == 0)
        return line->getFullString();
    return std::string();
  }
};

#endif // TOLVANE_TESTS_INFOLINETESTSUPPORT_H
