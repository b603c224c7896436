#ifndef TOLVANE_TESTS_INFOLINETESTSUPPORT_H
#define TOLVANE_TESTS_INFOLINETESTSUPPORT_H

#include "OvArgumentBuilder.h"

#include <list>
#include <memory>
#include <string>

/// A map info line as the producer hands it to a parser: the text split at
/// white space, then quoted runs joined with their quotes kept.
inline std::unique_ptr<OvArgumentBuilder> producerLine(const std::string &text)
{
  auto line = std::make_unique<OvArgumentBuilder>(512, '\0');
  line->addPlain(text.c_str());
  line->compressQuoted(false);
  return line;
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
