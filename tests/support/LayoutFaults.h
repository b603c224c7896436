#ifndef TOLVANE_TESTS_LAYOUTFAULTS_H
#define TOLVANE_TESTS_LAYOUTFAULTS_H

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "OvQWindowTitle.h"

/// What an operator would find wrong with a window as laid out: each
/// visible widget in it that reaches past the window's edges (cut off or
/// out of sight), and each label or button that is narrower than its text
/// asks for (the text cut; a label that wraps its text is left to wrap),
/// each drop-down list (a combo box that takes no typing) narrower than
/// its longest entry asks for, and a window narrower than its title asks for in the window manager's
/// title bar (OvQWindowTitle). Empty when all is whole and in sight. For
/// GUI suites.
inline QStringList layoutFaults(QWidget *window)
{
  QStringList faults;
  if (window->isWindow() && window->width() < OvQWindowTitle::widthFor(window->windowTitle()))
  {
    faults << QStringLiteral("the window titled \"%1\" is %2 wide of the %3 its title asks for")
                  .arg(window->windowTitle())
                  .arg(window->width())
                  .arg(OvQWindowTitle::widthFor(window->windowTitle()));
  }
  for (QWidget *widget : window->findChildren<QWidget *>())
  {
    if (!widget->isVisibleTo(window) || widget->isWindow())
      continue;
    const QString name = QStringLiteral("%1 \"%2\"")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    const QRect where(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(where))
    {
      faults << QStringLiteral("%1 at %2,%3 %4x%5 reaches past the window's %6x%7")
                    .arg(name)
                    .arg(where.x())
                    .arg(where.y())
                    .arg(where.width())
                    .arg(where.height())
                    .arg(window->width())
                    .arg(window->height());
    }
    QString text;
    if (auto *label = qobject_cast<QLabel *>(widget))
      text = label->wordWrap() ? QString() : label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
      text = button->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo != nullptr && !combo->isEditable())
    {
      for (int index = 0; index < combo->count(); ++index)
      {
        const QString entry = combo->itemText(index);
        const QFontMetrics metrics = combo->fontMetrics();
        const int iconWidth = combo->itemIcon(index).isNull() ? 0 : combo->iconSize().width() + 4;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const int wanted = combo->style()
                               ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                  QSize(metrics.horizontalAdvance(entry) + iconWidth, metrics.height()),
                                                  combo)
                               .width();
        if (combo->width() < wanted)
        {
          faults << QStringLiteral("%1 is %2 wide of the %3 its entry \"%4\" asks for")
                        .arg(name)
                        .arg(combo->width())
                        .arg(wanted)
                        .arg(entry);
        }
      }
    }
    if (!text.trimmed().isEmpty() && widget->width() < widget->sizeHint().width())
    {
      faults << QStringLiteral("%1 \"%2\" is %3 wide of the %4 its text asks for")
                    .arg(name, text)
                    .arg(widget->width())
                    .arg(widget->sizeHint().width());
    }
  }
  return faults;
}

#endif // TOLVANE_TESTS_LAYOUTFAULTS_H
