#ifndef OVQSCROLLLABEL_H
#define OVQSCROLLLABEL_H

#include <QTextEdit>

/// A read-only text area that looks like a label (no frame, the parent's
/// background) and scrolls when its text is taller than its 45 pixels.
class OvQScrollLabel : public QTextEdit
{
  Q_OBJECT

public:
  explicit OvQScrollLabel(QWidget *parent = nullptr);
  ~OvQScrollLabel() override;
};

#endif // OVQSCROLLLABEL_H
