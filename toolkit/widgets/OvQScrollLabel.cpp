/*
 * Dresses a read-only QTextEdit as a label and routes its texts through setPlainText().
 */
#include "OvQScrollLabel.h"

OvQScrollLabel::OvQScrollLabel(QWidget *parent)
  : QTextEdit(parent)
{
  setPlainText(QStringLiteral("\n\n"));
  setMaximumHeight(45);
  setFrameShape(QFrame::NoFrame);
  setReadOnly(true);
  if (parent != nullptr) {
    QPalette palette = this->palette();
    // Base fills a text edit's background; it is copied once, here at construction.
    palette.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    setPalette(palette);
  }
}

OvQScrollLabel::~OvQScrollLabel() = default;

void OvQScrollLabel::setText(const QString &text)
{
  setPlainText(text);
}
