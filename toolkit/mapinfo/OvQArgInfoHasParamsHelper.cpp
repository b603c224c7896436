/*
 * Converts between the words of an argument line and the typed values of an object's OvConfigArg
 * list, matching them by position alone. Reading runs from parseParams through parseParamValue to
 * readValue, writing from addParamValues through addParamValue to writeValue. The virtual methods
 * walk the list or forward a single parameter, while the two static ones hold the conversion by
 * type. Those two mirror each other, so a new type or a changed text form needs an edit in both.
 * String values meet OvQInfoLineText on both sides: reading converts to the carriable form,
 * writing refuses a text that is not in it.
 */
#include "OvQArgInfoHasParamsHelper.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"
#include "OvQ.h"
#include "OvQArgInfo.h"
#include "OvQAssert.h"
#include "OvQHasParams.h"
#include "OvQInfoLineText.h"

#include <QtGlobal>

#include <list>
#include <string>

bool OvQArgInfoHasParamsHelper::parseParams(OvQHasParams *paramObject, const QString &objectName,
                                            OvArgumentBuilder *args, int firstArg)
{
  if (!OVQ_ASSERT((paramObject != NULL) && (args != NULL)))
    return false;

  std::list<OvConfigArg> *params = paramObject->params();
  if (params != nullptr)
  {
    int index = firstArg;
    // List position and word index advance together: with firstArg 2 and five words on the line,
    // the first three parameters take words 2, 3 and 4. The count is cast to int so that the
    // comparison is signed.
    for (auto param = params->begin();
         param != params->end() && index >= 0 && index < static_cast<int>(args->getArgc());
         ++param, ++index)
    {
      if (!parseParamValue(&*param, args, index))
      {
        qDebug("OvQArgInfoHasParamsHelper::parseParams() %s parameter %s is in error (%s)",
               qPrintable(objectName), param->getName() != nullptr ? param->getName() : "",
               args->getArg(index));
        return false;
      }
    }
  }
  // Also reached when there is no parameter list or no word for it, so "loaded" means that no word
  // failed, not that each parameter received one.
  return markParamsLoaded(paramObject);
}

bool OvQArgInfoHasParamsHelper::markParamsLoaded(OvQHasParams *paramObject)
{
  if (!OVQ_ASSERT(paramObject != NULL))
    return false;
  paramObject->setParamsLoaded(true);
  return true;
}

bool OvQArgInfoHasParamsHelper::parseParamValue(OvConfigArg *param, OvArgumentBuilder *args,
                                                int index)
{
  return readValue(param, args, index);
}

bool OvQArgInfoHasParamsHelper::readValue(OvConfigArg *param, OvArgumentBuilder *args, int index)
{
  if (param == nullptr || args == nullptr || index < 0)
    return false;

  bool ok = false;
  switch (param->getType())
  {
    case OvConfigArg::INT:
    {
      int value = args->getArgInt(index, &ok);
      // ok is tested first, so a word that failed to parse never reaches the setter. The setter
      // can still refuse the number, and its answer becomes the result.
      return ok && param->setInt(value);
    }
    case OvConfigArg::DOUBLE:
    {
      double value = args->getArgDouble(index, &ok);
      return ok && param->setDouble(value);
    }
    case OvConfigArg::STRING:
    {
      const char *word = args->getArg(index);
      if (word == nullptr)
        return false;
      // The enclosing quotes belong to the line and not to the value, so they go before the text
      // is made carriable; writeValue puts them back.
      QString text = OvQArgInfo::stripEnclosing(QString::fromLatin1(word), '"');
      text = OvQInfoLineText::carriable(text, param->getName());
      std::string value;
      OvQ::toText(&value, text);
      return param->setString(value.c_str());
    }
    case OvConfigArg::BOOL:
    {
      bool value = args->getArgBool(index, &ok);
      return ok && param->setBool(value);
    }
    default:
      qWarning("Unexpected parameter type: %i", static_cast<int>(param->getType()));
      return false;
  }
}

bool OvQArgInfoHasParamsHelper::addParamValues(OvQHasParams *paramObject,
                                               const OvConfigArg *lastParam,
                                               OvArgumentBuilder *builder)
{
  OvArgumentBuilder *args = builder;
  if (!OVQ_ASSERT((paramObject != NULL) && (args != NULL)))
    return false;

  std::list<OvConfigArg> *params = paramObject->params();
  if (params == nullptr)
    return true;

  bool result = true;
  for (OvConfigArg &param : *params)
  {
    result = addParamValue(&param, builder);
    // Compares addresses, so lastParam must point into this list; an equal copy would never match
    // and the whole list would be written. Testing after the write makes lastParam inclusive.
    if (!result || &param == lastParam)
      break;
  }
  return result;
}

bool OvQArgInfoHasParamsHelper::addParamValue(OvConfigArg *param, OvArgumentBuilder *builder)
{
  OvArgumentBuilder *args = builder;
  if (!OVQ_ASSERT(args != NULL))
    return false;
  return writeValue(param, args);
}

bool OvQArgInfoHasParamsHelper::writeValue(const OvConfigArg *param, OvArgumentBuilder *builder)
{
  if (param == nullptr || builder == nullptr)
    return false;

  QString text;
  switch (param->getType())
  {
    case OvConfigArg::INT:
      text = QString::number(param->getInt(), 10);
      break;
    case OvConfigArg::DOUBLE:
      text = OvQArgInfo::numberText(param->getDouble());
      break;
    case OvConfigArg::STRING:
    {
      const char *value = param->getString();
      // A null string is written as an empty pair of quotes. Leaving the word out would shift each
      // later parameter by one position on reading.
      const QString held = QString::fromLatin1(value != nullptr ? value : "");
      // The model holds values in the form a line carries; one changed in
      // place and never announced would read back as another text, so it
      // is not written at all.
      if (!OvQInfoLineText::isCarriable(held))
      {
        qWarning("Parameter %s holds \"%s\", which a map info line cannot carry unchanged; it is not saved",
                 param->getName() != nullptr ? param->getName() : "", qPrintable(held));
        return false;
      }
      text = QString::fromLatin1("\"%1\"").arg(held);
      break;
    }
    case OvConfigArg::BOOL:
      text = param->getBool() ? QString::fromLatin1("true") : QString::fromLatin1("false");
      break;
    default:
      qWarning("Unexpected parameter type: %i", static_cast<int>(param->getType()));
      return false;
  }
  std::string word;
  OvQ::toText(&word, text);
  // Failures return before this point, so a refused parameter adds no word, but words added for
  // earlier parameters stay in the builder.
  builder->addPlain(word.c_str());
  return true;
}
