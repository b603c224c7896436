#ifndef OVQHASANIMATION_H
#define OVQHASANIMATION_H

/// Something that the animator advances by one step on each of its ticks.
/// Implementers declare nextAnimationStep() a Qt slot.
class OvQHasAnimation
{
public:
  virtual ~OvQHasAnimation() = default;

  /// Shows the next frame; called on the GUI thread.
  virtual void nextAnimationStep() = 0;
};

#endif // OVQHASANIMATION_H
