#ifndef OVMAPFILELINE_H
#define OVMAPFILELINE_H

#include <string>

/// One numbered line of a map file's text. The number is the running line
/// number for a parent line, or the place among its group's children (1, 2,
/// ...) for a child line.
class OvMapFileLine
{
public:
  OvMapFileLine() : myLineNum(0) {}
  /// A null text is stored empty.
  OvMapFileLine(int lineNum, const char *lineText)
      : myLineNum(lineNum), myLineText(lineText != nullptr ? lineText : "")
  {
  }
  OvMapFileLine(const OvMapFileLine &) = default;
  OvMapFileLine &operator=(const OvMapFileLine &) = default;
  ~OvMapFileLine() = default;

  int getLineNum() const { return myLineNum; }
  const char *getLineText() const { return myLineText.c_str(); }

protected:
  int myLineNum;
  std::string myLineText;
};

/// Orders lines by number, then by text when the numbers are equal.
struct OvMapFileLineCompare
{
  bool operator()(const OvMapFileLine &a, const OvMapFileLine &b) const;
};

#endif // OVMAPFILELINE_H
