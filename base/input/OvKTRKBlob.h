#ifndef OVKTRKBLOB_H
#define OVKTRKBLOB_H

/// One colour blob as the tracking server reports it: its area in pixels,
/// its centre of gravity and its bounding box, in image pixels.
class OvKTRKBlob
{
public:
  OvKTRKBlob() = default;
  virtual ~OvKTRKBlob() = default;

  int getArea() const { return myArea; }
  int getXCG() const { return myXCG; }
  int getYCG() const { return myYCG; }
  int getLeft() const { return myLeft; }
  int getRight() const { return myRight; }
  int getTop() const { return myTop; }
  int getBottom() const { return myBottom; }
  void setArea(int area) { myArea = area; }
  void setXCG(int xcg) { myXCG = xcg; }
  void setYCG(int ycg) { myYCG = ycg; }
  void setLeft(int left) { myLeft = left; }
  void setRight(int right) { myRight = right; }
  void setTop(int top) { myTop = top; }
  void setBottom(int bottom) { myBottom = bottom; }

  /// Copies all seven values of other.
  void copy(const OvKTRKBlob *other)
  {
    myArea = other->myArea;
    myXCG = other->myXCG;
    myYCG = other->myYCG;
    myLeft = other->myLeft;
    myRight = other->myRight;
    myTop = other->myTop;
    myBottom = other->myBottom;
  }

private:
  int myArea = 0;
  int myXCG = 0;
  int myYCG = 0;
  int myLeft = 0;
  int myRight = 0;
  int myTop = 0;
  int myBottom = 0;
};

#endif // OVKTRKBLOB_H
