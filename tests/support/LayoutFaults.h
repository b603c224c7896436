#ifndef TOLVANE_TESTS_LAYOUTFAULTS_H
#define TOLVANE_TESTS_LAYOUTFAULTS_H

#include <QAbstractButton>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

/// What an operator would find wrong with a window as laid out: each
/// visible widget in it that reaches past the window's edges (cut off or
/// out of sight), and each label or button that is narrower than its text
/// asks for (the text cut; a label that wraps its text is left to wrap).
/// Empty when all is whole and in sight. For GUI suites.
inline QStringList layoutFaults(QWidget *window)
{
  QStringList faults;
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
