#ifndef OVQGLOBALSTRUTSTYLE_H
#define OVQGLOBALSTRUTSTYLE_H

#include <QProxyStyle>
#include <QSize>

/// A style that gives every control the user works with at least a minimum
/// size (the "strut"), so that buttons, boxes and sliders stay large enough
/// for a finger on a touch screen. It wraps the application's style:
///
///   QApplication::setStyle(new OvQGlobalStrutStyle(QSize(40, 40)));
///
/// A width or height below 1 leaves that dimension alone.
class OvQGlobalStrutStyle : public QProxyStyle
{
  Q_OBJECT

public:
  /// Wraps the style of the key (the platform's default for an empty one).
  explicit OvQGlobalStrutStyle(const QSize &strut, const QString &baseStyleKey = QString());

  QSize strut() const { return myStrut; }

  QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                         const QWidget *widget) const override;

  /// Makes the style with the strut the application's style.
  static void install(const QSize &strut);

private:
  QSize myStrut;
};

#endif // OVQGLOBALSTRUTSTYLE_H
