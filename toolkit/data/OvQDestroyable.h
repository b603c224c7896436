#ifndef OVQDESTROYABLE_H
#define OVQDESTROYABLE_H

/// An object that its owner does not delete directly but asks to dispose of
/// itself, later and on its own thread, so that queued notices still reach
/// it first.
class OvQDestroyable
{
public:
  virtual ~OvQDestroyable() = default;
  virtual void destroy() = 0;
};

#endif // OVQDESTROYABLE_H
