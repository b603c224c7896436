#ifndef OVQLINEEDIT_H
#define OVQLINEEDIT_H

#include <QLineEdit>
#include <QPointer>

class OvQPopupMenu;
class QMenu;

/// A line edit that can be fixed to the width of a number of characters
/// (0 or less: free width), and can show a context menu of the caller's
/// choosing, or none. The width follows the font. GUI thread only.
class OvQLineEdit : public QLineEdit
{
  Q_OBJECT

public:
  explicit OvQLineEdit(QWidget *parent = nullptr, const char *name = nullptr, int numChars = 0);
  OvQLineEdit(const QString &text, QWidget *parent = nullptr, const char *name = nullptr,
              int numChars = 0);

  /// No context menu from now on; forgets the menu set.
  virtual void disablePopupMenu();
  /// The menu to show as context menu; not owned.
  virtual void setPopupMenu(OvQPopupMenu *menu);

  virtual void setFont(const QFont &font);
  /// The frame's line widths have no counterpart in this line edit; they
  /// only recompute the width.
  virtual void setLineWidth(int width);
  virtual void setMidLineWidth(int width);
  /// The margin around the text, on every side.
  virtual void setMargin(int margin);

  /// The caller's menu (with this line edit as its object), null when
  /// disabled, else the standard menu, which the caller then owns.
  virtual QMenu *createPopupMenu();

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void changeEvent(QEvent *event) override;
  void updateWidth();

  int myNumChars;
  bool myIsPopupMenuDisabled;
  /// Not owned.
  QPointer<OvQPopupMenu> myPopupMenu;
};

#endif // OVQLINEEDIT_H
