#ifndef OVQTEXTUTIL_H
#define OVQTEXTUTIL_H

// Small text conversions the toolkit's and the application's sources share:
// the data classes keep their names and texts as std::string for the base
// layer, and convert at the Qt boundary.

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <string>

namespace OvQTextUtil
{
/// Latin-1 copy of the text (a null text gives an empty string).
inline std::string toLatin1(const QString &text)
{
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QString fromLatin1(const std::string &text)
{
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

/// A tool tip shown as it is written: a text Qt would take for rich text is
/// converted to plain text first.
inline QString plainToolTip(const QString &text)
{
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

/// A name shown as a menu item's text: its '&'s are shown, not taken as
/// shortcut marks.
inline QString menuText(QString name)
{
  return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

/// Whether a tool button of this style shows its text.
inline bool isTextShown(Qt::ToolButtonStyle style)
{
  return style == Qt::ToolButtonTextUnderIcon || style == Qt::ToolButtonTextBesideIcon ||
         style == Qt::ToolButtonTextOnly;
}
} // namespace OvQTextUtil

#endif
