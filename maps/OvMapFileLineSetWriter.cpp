#include "OvMapFileLineSetWriter.h"

OvMapFileLineSetWriter::OvMapFileLineSetWriter(OvMapFileLineSet *lineSet)
    : myLineNum(0), myChildLineNum(0), myLineSet(lineSet),
      myIsAddingChildren(false)
{
}

OvMapFileLineSetWriter::~OvMapFileLineSetWriter() {}

void OvMapFileLineSetWriter::setAddingChildren(bool isAddingChildren)
{
  if (myIsAddingChildren == isAddingChildren)
    return;
  myIsAddingChildren = isAddingChildren;
  if (myIsAddingChildren)
    myChildLineNum = 0;
}

void OvMapFileLineSetWriter::invoke() {}

void OvMapFileLineSetWriter::invoke(const char *line)
{
  // The running number counts every line written, stored or not, so that
  // parent numbers match the line positions in the written text.
  myLineNum++;
  if (myLineSet == nullptr || line == nullptr)
    return;

  if (!myIsAddingChildren)
  {
    myLineSet->push_back(OvMapFileLineGroup(OvMapFileLine(myLineNum, line)));
    return;
  }
  // A child with no parent to join has nowhere to go.
  if (myLineSet->empty())
    return;
  myChildLineNum++;
  myLineSet->back().getChildLines()->push_back(
      OvMapFileLine(myChildLineNum, line));
}
