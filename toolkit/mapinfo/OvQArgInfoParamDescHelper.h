#ifndef OVQARGINFOPARAMDESCHELPER_H
#define OVQARGINFOPARAMDESCHELPER_H

#include "OvQArgInfo.h"

class OvQHasParams;

/// The reader and writer of a parameter description line: "Name",
/// "Parent", "Type", "Priority", "Desc", "Value", "Length", "Min", "Max" and
/// "Display" as named words. The line builds one OvConfigArg and adds it to
/// the owning object; the writer turns an OvConfigArg back into the line.
///
/// The type names ("int", "double", "string", "bool") and priority names
/// ("Important", "Normal", "Detailed") are shared by all objects of the
/// class; they are filled on the first construction, which happens on the
/// thread that builds the map producer's parsers.
class OvQArgInfoParamDescHelper : public OvQArgInfo
{
public:
  OvQArgInfoParamDescHelper(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQArgInfoParamDescHelper() override;

  using OvQArgInfo::addArgBuilder;

  /// False: a line of this class alone does nothing.
  bool processParams() override;
  /// Builds the parameter of the line just read and adds a copy to
  /// paramObject; objectName only names the object in messages. False, with
  /// a warning, when the line does not describe a parameter.
  virtual bool parseParamDesc(OvQHasParams *paramObject, const QString &objectName);
  /// Appends the description line of param, with parentName as "Parent".
  /// 0 for a null object or parameter, 1 written, 2 when the parameter's
  /// type or priority has no name (nothing appended).
  virtual int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQHasParams *paramObject,
                            const QString &parentName, const OvConfigArg *param);
  /// The priority number of the name given by the line; ok false when the
  /// name is missing, empty or unknown.
  virtual int getParamPriority(const QString &paramName, bool *ok = nullptr);
  /// The type number of the name given by the line; ok as above.
  virtual int getParamType(const QString &paramName, bool *ok = nullptr);
  /// Null when the number has no name.
  virtual QString priorityName(int priority);
  virtual QString typeName(int type);

  /// Brings the default value of a bounded parameter being read into its
  /// own bounds, so that every value line written from it reads back: a
  /// value below the minimum becomes the minimum, one above the maximum the
  /// maximum, with a warning naming the parameter. False, with a warning,
  /// when the minimum lies above the maximum (no value would read back);
  /// the description is then refused. Used by every description reader.
  static bool fitDefaultToBounds(const char *paramName, int *value, int minValue, int maxValue);
  static bool fitDefaultToBounds(const char *paramName, double *value, double minValue,
                                 double maxValue);
};

#endif // OVQARGINFOPARAMDESCHELPER_H
