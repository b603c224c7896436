#ifndef OVQTOOLBUTTONREGISTRAR_H
#define OVQTOOLBUTTONREGISTRAR_H

class QToolButton;

/// A tool bar that keeps a list of the tool buttons made for its actions.
/// An OvQAction added to a container that implements this hands it the
/// tool button made there.
class OvQToolButtonRegistrar
{
public:
  virtual ~OvQToolButtonRegistrar() = default;

  /// Takes a tool button made for one of the bar's actions; null is refused
  /// with the assertion line "btn != NULL".
  virtual void registerToolButton(QToolButton *button) = 0;
};

#endif // OVQTOOLBUTTONREGISTRAR_H
