#ifndef OVQSCROLLLABEL_H
#define OVQSCROLLLABEL_H

#include <QTextEdit>

/// A read-only text area that looks like a label (no frame, the parent's
/// background) and scrolls when its text is taller than its 45 pixels.
///
/// Its texts come from a robot (the descriptions of its configuration) and
/// are shown as plain text: setText() never reads markup in them.
/// QTextEdit::setText() is not virtual; call it on an OvQScrollLabel (or
/// through the slot), not through a QTextEdit pointer.
class OvQScrollLabel : public QTextEdit
{
  Q_OBJECT

public:
  explicit OvQScrollLabel(QWidget *parent = nullptr);
  ~OvQScrollLabel() override;

public slots:
  /// Shows text as it stands (setPlainText), markup included.
  void setText(const QString &text);
};

#endif // OVQSCROLLLABEL_H
