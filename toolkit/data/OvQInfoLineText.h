#ifndef OVQINFOLINETEXT_H
#define OVQINFOLINETEXT_H

#include <QString>

class OvConfigArg;

/// What a text must look like to survive a map info line.
///
/// Names, descriptions and values are written into an info line either
/// inside a quoted "name=value" word or as a quoted positional value, then
/// split at white space when the line is built and again when it is read,
/// and rejoined at quotes. That round trip changes some texts: it turns tabs
/// and line breaks into blanks and runs of blanks into one, drops a
/// backslash standing before a blank, ends a quoted run at a double quote
/// standing before a blank, cannot carry a leading blank in a positional
/// value, and stores Latin-1 only.
///
/// The carriable form of a text maps every white-space character to a
/// blank and every character beyond Latin-1 to '?', drops backslashes
/// standing before a blank, joins runs of blanks into one, drops leading
/// blanks and turns a double quote before a blank into an apostrophe. A
/// carriable text is its own carriable form; empty texts and texts with
/// single blanks between words are carriable.
///
/// The map data calls carriable() where such texts are set, parameter
/// values changed in place included once they are announced; the line
/// writers call it once more before they write names, and refuse a
/// parameter value that is not carriable, so a written line always reads
/// back to the text the model holds. Reentrant; no state.
class OvQInfoLineText
{
public:
  static bool isCarriable(const QString &text);
  /// The carriable form; a null text stays null.
  static QString toCarriable(const QString &text);
  /// toCarriable(text); when that differs from text, logs a warning that
  /// names the field and both texts.
  static QString carriable(const QString &text, const char *field);
  /// Gives a string parameter's value and the parameter's display hint
  /// their carriable forms, logging under the parameter's name; false when
  /// the parameter refused the new value. Other types are left alone.
  static bool makeCarriable(OvConfigArg *param);
};

#endif // OVQINFOLINETEXT_H
