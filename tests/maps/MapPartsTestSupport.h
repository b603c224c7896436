#ifndef TOLVANE_TESTS_MAPPARTSTESTSUPPORT_H
#define TOLVANE_TESTS_MAPPARTSTESTSUPPORT_H

#include <cstring>
#include <string>
#include <vector>

#include "OvFileParser.h"
#include "OvFunctor.h"
#include "OvMapFileLineSet.h"

namespace mapparts_test {

/// A line sink that keeps every text it is handed.
class LineCollector : public OvFunctor1<const char *>
{
public:
  void invoke() override { myLines.push_back("<no argument>"); }
  void invoke(const char *line) override { myLines.push_back(line); }
  std::vector<std::string> myLines;
};

/// Hands one line to parser through a writable copy, as the map reader does.
inline bool parseText(OvFileParser *parser, const std::string &text)
{
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return parser->parseLine(buffer.data());
}

/// A writable copy of a raw data line.
inline std::vector<char> rawLine(const std::string &text)
{
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer;
}

/// The parent texts of a line set, in its order.
inline std::vector<std::string> parentTexts(const OvMapFileLineSet *lineSet)
{
  std::vector<std::string> texts;
  if (lineSet == nullptr)
    return texts;
  for (const OvMapFileLineGroup &group : *lineSet)
    texts.push_back(group.getParentLine()->getLineText());
  return texts;
}

} // namespace mapparts_test

#endif // TOLVANE_TESTS_MAPPARTSTESTSUPPORT_H
