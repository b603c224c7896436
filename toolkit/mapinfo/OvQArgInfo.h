#ifndef OVQARGINFO_H
#define OVQARGINFO_H

#include "OvQArgTaskBuilder.h"

#include <QPointer>
#include <QString>

#include <list>
#include <map>
#include <string>

class OvArgumentBuilder;

/// The parser and writer of one info-line keyword of a map file.
///
/// A line reaches process() as words whose quoted runs the producer has
/// already joined (quotes kept). Word 0 is the keyword; every later word has
/// the form "name=value", enclosing quotes optional. The values of the line
/// go into a table of named values, which the subclass's processParams()
/// turns into toolkit data through getParam*(). A name that a line leaves
/// out, or gives with an empty value, reads as its default.
///
/// Writing: the subclass's addArgBuilder makes a line, calls addKeyword and
/// then addParam once per parameter. A parameter is written as one quoted
/// "name=value" text, split at blanks into words; reading joins them again.
/// addParam writes the carriable form of a value (see carriableText), so
/// that a written line always reads back to what was written.
///
/// The object does not own its map data and holds no lock: one thread at a
/// time processes or writes with it.
class OvQArgInfo : public OvQArgTaskBuilder
{
public:
  OvQArgInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQArgInfo() override;

  OvQArgInfo(const OvQArgInfo &) = delete;
  OvQArgInfo &operator=(const OvQArgInfo &) = delete;

  /// The base writes nothing: 0.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  OvQMapData *mapData() override;
  void setMapData(OvQMapData *mapData) override;

  virtual QString getInfoName();
  virtual QString getKeyword();

  /// Reads one line: 0 for a null line or one of the keyword only, 1 when
  /// processParams() succeeded, 2 when it failed.
  virtual int process(OvArgumentBuilder *args);

  /// The value of the name in the line last processed, or its default; ok
  /// tells whether a non-empty text was found. Never a null text.
  virtual QString getParamString(const QString &paramName, bool *ok = nullptr);
  /// Decimal; 0 whenever ok is false.
  virtual int getParamInt(const QString &paramName, bool *ok = nullptr);
  /// 0 whenever ok is false.
  virtual double getParamDouble(const QString &paramName, bool *ok = nullptr);
  /// True for "true" (any case) and "1"; ok is only whether a text was found.
  virtual bool getParamBool(const QString &paramName, bool *ok = nullptr);

  /// Turns the values of the line just read into toolkit data.
  virtual bool processParams() = 0;

  /// The default text of the name; ok = the name has a default.
  virtual QString getParamDefault(const QString &paramName, bool *ok = nullptr);
  virtual void setParamDefault(const QString &paramName, const QString &value);
  virtual void setParamDefault(const QString &paramName, int value);
  virtual void setParamDefault(const QString &paramName, double value);
  virtual void setParamDefault(const QString &paramName, const char *value);

  /// Stores the value without marking the name as given.
  virtual void setParam(const QString &paramName, const QString &value);
  /// Empties every value (names stay) and forgets which names were given;
  /// defaults are kept.
  virtual void clearParams();
  /// Whether the line last processed gave the name, whatever its value.
  virtual bool hasParam(const QString &paramName);

  /// Adds the keyword at the builder's end.
  virtual void addKeyword(OvArgumentBuilder *builder);
  /// Adds the text "name=value", in double quotes, at the builder's end.
  virtual void addParam(OvArgumentBuilder *builder, const QString &paramName,
                        const QString &value);
  virtual void addParam(OvArgumentBuilder *builder, const QString &paramName, int value);
  /// The value as numberText() writes it.
  virtual void addParam(OvArgumentBuilder *builder, const QString &paramName, double value);
  /// "true" or "false".
  virtual void addParam(OvArgumentBuilder *builder, const QString &paramName, bool value);

  /// The text before the first '=' without a leading double quote; empty
  /// (not null) for an empty word; null when there is no '=' or it comes
  /// first.
  static QString keyBeforeEquals(const QString &word);
  /// The text after the first '=' without the word's trailing double quote;
  /// null for an empty word or one without '='.
  static QString valueAfterEquals(const QString &word);
  /// The text without its first and last character when both are c and it
  /// is at least two characters long; otherwise the text unchanged.
  static QString stripEnclosing(const QString &text, char c);
  /// The shortest text that reads back as exactly the value ("0.1",
  /// "1234567", "1e+21"), so a double written into a line and read again
  /// any number of times keeps its value; "inf", "-inf" and "nan" for the
  /// values that are no numbers.
  static QString numberText(double value);

  /// Whether a name, description or value survives being written into an
  /// info line (as a "name=value" word or as a quoted positional value) and
  /// read back unchanged.
  static bool isCarriable(const QString &text);
  /// The form of the text that survives a line: itself when it is
  /// carriable; otherwise the replacement, with a log line naming the field
  /// (for example "Desc") and both texts. A null text gives a null text.
  /// Call it where names, descriptions and values are set or written.
  static QString carriableText(const QString &text, const char *field);

protected:
  std::string myInfoName;
  std::string myKeyword;
  std::map<std::string, std::string> myParamValues;
  std::map<std::string, bool> myParamGiven;
  std::map<std::string, std::string> myParamDefaults;
  /// Null once the map data is destroyed: a parser may outlive it in the
  /// producer's registry.
  QPointer<OvQMapData> myMapData;
};

#endif // OVQARGINFO_H
