#ifndef OVQARGINFOHASPARAMSHELPER_H
#define OVQARGINFOHASPARAMSHELPER_H

#include <QString>

class OvArgumentBuilder;
class OvConfigArg;
class OvQHasParams;

/// Reads and writes the positional parameter values of an object: after the
/// words that name the object, one word per parameter of its list, in list
/// order (int in decimal, double in the shortest text that reads back
/// exactly, string in double quotes, bool as "true" or "false").
///
/// The model holds string values in their carriable form (OvQInfoLineText),
/// which reads back unchanged once the producer has joined the quoted run;
/// a value that is not carriable is refused rather than written as another
/// text. No state; used by one thread at a time.
class OvQArgInfoHasParamsHelper
{
public:
  OvQArgInfoHasParamsHelper() = default;
  virtual ~OvQArgInfoHasParamsHelper() = default;

  /// Sets the object's parameters, in list order, from the words starting
  /// at firstArg; stops at the first word that does not read or is refused
  /// (false; the earlier parameters keep their new values). Parameters
  /// without a word stay unchanged, words beyond the list are ignored. On
  /// success the object is marked as loaded.
  virtual bool parseParams(OvQHasParams *paramObject, const QString &objectName,
                           OvArgumentBuilder *args, int firstArg);
  /// Calls setParamsLoaded(true) on the object.
  virtual bool markParamsLoaded(OvQHasParams *paramObject);
  /// Reads the word at index into the parameter by its type.
  virtual bool parseParamValue(OvConfigArg *param, OvArgumentBuilder *args, int index);
  /// Adds one word per parameter, in list order, up to and including
  /// lastParam (null: all); stops after a failure.
  virtual bool addParamValues(OvQHasParams *paramObject, const OvConfigArg *lastParam,
                              OvArgumentBuilder *builder);
  virtual bool addParamValue(OvConfigArg *param, OvArgumentBuilder *builder);

  /// The one reading of a parameter value, for every reader of positional
  /// values: the word at index by the parameter's type; an integer that
  /// does not fit an int is refused rather than wrapped.
  static bool readValue(OvConfigArg *param, OvArgumentBuilder *args, int index);
  /// The one writing of a parameter value: appends its word to the line.
  /// False, with a warning naming the parameter and its value, for a string
  /// value that would not read back as the text held.
  static bool writeValue(const OvConfigArg *param, OvArgumentBuilder *builder);
};

#endif // OVQARGINFOHASPARAMSHELPER_H
