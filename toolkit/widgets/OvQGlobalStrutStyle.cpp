/*
 * Raises the sizes that a wrapped base style computes for interactive controls to a minimum,
 * passing other contents types through unchanged.
 */
#include "OvQGlobalStrutStyle.h"

#include <QApplication>
#include <QStyleFactory>

OvQGlobalStrutStyle::OvQGlobalStrutStyle(const QSize &strut, const QString &baseStyleKey)
  : QProxyStyle(baseStyleKey.isEmpty() ? nullptr : QStyleFactory::create(baseStyleKey)),
    myStrut(strut)
{
}

QSize OvQGlobalStrutStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                            const QSize &size, const QWidget *widget) const
{
  QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
  switch (type)
  {
  case CT_PushButton:
  case CT_ToolButton:
  case CT_CheckBox:
  case CT_RadioButton:
  case CT_ComboBox:
  case CT_SpinBox:
  case CT_LineEdit:
  case CT_Slider:
  case CT_TabBarTab:
  case CT_MenuItem:
  case CT_MenuBarItem:
  case CT_ItemViewItem:
    // A strut of 40 by 40 turns 75 by 23 into 75 by 40; a larger size is never reduced.
    if (myStrut.width() > 0)
      result.setWidth(qMax(result.width(), myStrut.width()));
    if (myStrut.height() > 0)
      result.setHeight(qMax(result.height(), myStrut.height()));
    break;
  default:
    break;
  }
  return result;
}

void OvQGlobalStrutStyle::install(const QSize &strut)
{
  // The name is read first because setStyle() deletes the style it replaces. The new style
  // therefore wraps a fresh instance made from that name, and the application owns it.
  const QString current = QApplication::style() != nullptr ? QApplication::style()->name() : QString();
  QApplication::setStyle(new OvQGlobalStrutStyle(strut, current));
}
