#ifndef OVMAPFILELINESETWRITER_H
#define OVMAPFILELINESETWRITER_H

#include "OvFunctor.h"
#include "OvMapFileLineSet.h"

/// A line sink that collects the lines a map part writes as numbered groups
/// in an OvMapFileLineSet.
///
/// Every line advances the running line number. With adding-children off, a
/// line starts a new group; with it on, the line joins the last group as its
/// next child (numbered 1, 2, ... within the group). Lines that cannot be
/// placed (no set, no text, a child before any parent) are dropped.
class OvMapFileLineSetWriter : public OvFunctor1<const char *>
{
public:
  /// lineSet is not owned and may be null.
  explicit OvMapFileLineSetWriter(OvMapFileLineSet *lineSet);
  ~OvMapFileLineSetWriter() override;

  /// Switching on restarts the child numbering at 0.
  void setAddingChildren(bool isAddingChildren);
  bool isAddingChildren() const { return myIsAddingChildren; }

  void invoke() override;
  void invoke(const char *line) override;

protected:
  int myLineNum;
  int myChildLineNum;
  OvMapFileLineSet *myLineSet;
  bool myIsAddingChildren;
};

#endif // OVMAPFILELINESETWRITER_H
