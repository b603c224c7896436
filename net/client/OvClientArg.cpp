/*
 * Translates configuration parameters to and from network packets in three forms: a full record
 * (createPacket() and createArg()), the bare value (argValueToBuf() and bufToArgValue()) and the
 * value as text (argTextToBuf()). A full record is name, description, priority byte, type letter,
 * the value with its limits for numbers and, with display hints on, the hint. Fields are read back
 * by position, so both ends must agree on the order and on the hint setting. The member buffers
 * are scratch space that later calls overwrite, so one object cannot serve two calls at once.
 */
#include "OvClientArg.h"

#include <cstdio>
#include <cstring>

#include "OvLog.h"
#include "OvUtil.h"

OvClientArg::OvClientArg(bool isDisplayHintParsed,
                         OvPriority::Priority lastPriority)
    : myIsDisplayHintParsed(isDisplayHintParsed), myLastPriority(lastPriority)
{
  memset(myBuffer, 0, sizeof(myBuffer));
  memset(myDisplayBuffer, 0, sizeof(myDisplayBuffer));
}

OvClientArg::~OvClientArg() {}

// Accepts the same types as the switches in the methods below; a new type has to be added to each
// of them.
bool OvClientArg::isSendableParamType(const OvConfigArg &arg)
{
  switch (arg.getType())
  {
  case OvConfigArg::INT:
  case OvConfigArg::DOUBLE:
  case OvConfigArg::STRING:
  case OvConfigArg::BOOL:
  case OvConfigArg::SEPARATOR:
    return true;
  default:
    return false;
  }
}

bool OvClientArg::createArg(OvNetPacket *packet, OvConfigArg &argOut)
{
  if (packet == nullptr)
  {
    OvLog::log(OvLog::Verbose,
               "OvClientArg::createArg() cannot unpack NULL packet");
    return false;
  }

  // Emptied first so that a record refused before its hint is read does not pick up the hint of
  // the previous one.
  myDisplayBuffer[0] = '\0';
  char name[NAME_BUFFER_LENGTH];
  char description[NAME_BUFFER_LENGTH];
  packet->bufToStr(name, sizeof(name));
  packet->bufToStr(description, sizeof(description));

  // A priority this side does not know (a newer peer's level, or garbage)
  // is treated as the most advanced one it does know.
  int priority = packet->bufToByte();
  // With a last priority of 2, both 7 and -1 become 2.
  if (priority < 0 || priority > myLastPriority)
    priority = myLastPriority;

  char type = static_cast<char>(packet->bufToByte());
  // A lower-case letter is what createPacket() writes when display hints are on. The separator's
  // '.' is the same in both modes.
  bool isLowerCase = (type == 'i' || type == 'd' || type == 's' || type == 'b');
  bool isOk = true;
  // Built apart from argOut, so a refused record does not replace the caller's name and value.
  OvConfigArg arg;
  if (isLowerCase && !myIsDisplayHintParsed)
  {
    // Nothing after the type letter has been read at this point, so the packet is left in the
    // middle of the record. The same holds for an unknown letter.
    isOk = false;
  }
  else
  {
    switch (type)
    {
    case 'I':
    case 'i':
    {
      // Value, minimum, maximum: the order in which createPacket() writes them.
      int val = packet->bufToByte4();
      int minInt = packet->bufToByte4();
      int maxInt = packet->bufToByte4();
      arg = OvConfigArg(name, val, description, minInt, maxInt);
      break;
    }
    case 'D':
    case 'd':
    {
      double val = packet->bufToDouble();
      double minDouble = packet->bufToDouble();
      double maxDouble = packet->bufToDouble();
      arg = OvConfigArg(name, val, description, minDouble, maxDouble);
      break;
    }
    case 'S':
    case 's':
      packet->bufToStr(myBuffer, sizeof(myBuffer));
      arg = OvConfigArg(name, static_cast<const char *>(myBuffer),
                        description, 0);
      break;
    case 'B':
    case 'b':
      arg = OvConfigArg(name, packet->bufToByte() != 0, description);
      break;
    case '.':
      // The name and description read above are dropped for a separator.
      arg = OvConfigArg(OvConfigArg::SEPARATOR);
      break;
    default:
      OvLog::log(OvLog::Terse,
                 "OvClientArg::createArg() unsupported param type %c", type);
      isOk = false;
      break;
    }
  }

  // The hint follows the value for upper-case letters and separators too, as the setting alone
  // decides whether it is read.
  if (isOk && myIsDisplayHintParsed)
    packet->bufToStr(myDisplayBuffer, sizeof(myDisplayBuffer));

  // A record cut short by the end of the packet read zeros for what was
  // missing: that is not the parameter the peer sent, so it is refused like
  // any other unreadable record.
  if (isOk && !packet->isValid())
  {
    isOk = false;
    myDisplayBuffer[0] = '\0';
  }

  if (isOk)
    argOut = arg;
  // Priority and hint are set even when the record is refused, so on false the caller's argument
  // may still have changed in these two.
  argOut.setConfigPriority(priority);
  if (myIsDisplayHintParsed)
    argOut.setDisplayHint(myDisplayBuffer);
  return isOk;
}

// On false the packet may already hold part of the record, since name, description and priority go
// in before the type is checked. isSendableParamType() lets a caller find out beforehand.
bool OvClientArg::createPacket(const OvConfigArg &arg, OvNetPacket *packet)
{
  if (packet == nullptr)
  {
    OvLog::log(OvLog::Verbose,
               "OvClientArg::createPacket() cannot create NULL packet");
    return false;
  }

  packet->strToBuf(arg.getName());
  packet->strToBuf(arg.getDescription());
  int priority = arg.getConfigPriority();
  if (priority > myLastPriority)
    priority = myLastPriority;
  packet->byteToBuf(static_cast<std::int8_t>(priority));

  switch (arg.getType())
  {
  case OvConfigArg::INT:
    packet->byteToBuf(myIsDisplayHintParsed ? 'i' : 'I');
    packet->byte4ToBuf(arg.getInt());
    packet->byte4ToBuf(arg.getMinInt());
    packet->byte4ToBuf(arg.getMaxInt());
    break;
  case OvConfigArg::DOUBLE:
    packet->byteToBuf(myIsDisplayHintParsed ? 'd' : 'D');
    packet->doubleToBuf(arg.getDouble());
    packet->doubleToBuf(arg.getMinDouble());
    packet->doubleToBuf(arg.getMaxDouble());
    break;
  case OvConfigArg::STRING:
    packet->byteToBuf(myIsDisplayHintParsed ? 's' : 'S');
    packet->strToBuf(arg.getString());
    break;
  case OvConfigArg::BOOL:
    packet->byteToBuf(myIsDisplayHintParsed ? 'b' : 'B');
    packet->byteToBuf(arg.getBool() ? 1 : 0);
    break;
  case OvConfigArg::SEPARATOR:
    packet->byteToBuf('.');
    break;
  default:
    OvLog::log(OvLog::Terse,
               "OvClientArg::createPacket() unsupported param type %i",
               static_cast<int>(arg.getType()));
    return false;
  }

  if (myIsDisplayHintParsed)
  {
    const char *hint = arg.getDisplayHint();
    packet->strToBuf((hint != nullptr) ? hint : "");
  }
  // A field that did not fit left the record incomplete.
  return packet->isValid();
}

// The type of arg decides how many bytes are read, so it must match the type the sender passed to
// argValueToBuf(). False also means that the setter refused the value.
bool OvClientArg::bufToArgValue(OvNetPacket *packet, OvConfigArg &arg)
{
  if (packet == nullptr)
    return false;

  switch (arg.getType())
  {
  case OvConfigArg::INT:
  {
    int val = packet->bufToByte4();
    // Validity is tested before the setter runs, so a value cut short by the end of the packet
    // never reaches arg.
    return packet->isValid() && arg.setInt(val);
  }
  case OvConfigArg::DOUBLE:
  {
    double val = packet->bufToDouble();
    return packet->isValid() && arg.setDouble(val);
  }
  case OvConfigArg::STRING:
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    return packet->isValid() && arg.setString(myBuffer);
  case OvConfigArg::BOOL:
  {
    bool val = (packet->bufToByte() != 0);
    return packet->isValid() && arg.setBool(val);
  }
  case OvConfigArg::SEPARATOR:
    // Reads nothing, because argValueToBuf() writes nothing for a separator.
    return true;
  default:
    OvLog::log(OvLog::Terse,
               "OvClientArg::createPacket() unsupported param type %i",
               static_cast<int>(arg.getType()));
    return false;
  }
}

bool OvClientArg::argValueToBuf(const OvConfigArg &arg, OvNetPacket *packet)
{
  if (packet == nullptr)
    return false;

  switch (arg.getType())
  {
  case OvConfigArg::INT:
    packet->byte4ToBuf(arg.getInt());
    break;
  case OvConfigArg::DOUBLE:
    packet->doubleToBuf(arg.getDouble());
    break;
  case OvConfigArg::STRING:
    packet->strToBuf(arg.getString());
    break;
  case OvConfigArg::BOOL:
    packet->byteToBuf(arg.getBool() ? 1 : 0);
    break;
  case OvConfigArg::SEPARATOR:
    break;
  default:
    OvLog::log(OvLog::Terse,
               "OvClientArg::createPacket() unsupported param type %i",
               static_cast<int>(arg.getType()));
    return false;
  }
  return packet->isValid();
}

// Sends a string whatever the type, unlike argValueToBuf(). Text that does not fit myBuffer is cut
// by snprintf.
bool OvClientArg::argTextToBuf(const OvConfigArg &arg, OvNetPacket *packet)
{
  if (packet == nullptr)
    return false;

  switch (arg.getType())
  {
  case OvConfigArg::INT:
    snprintf(myBuffer, sizeof(myBuffer), "%d", arg.getInt());
    break;
  case OvConfigArg::DOUBLE:
    // %g keeps six significant digits: 0.1234567 goes out as "0.123457" and 1234567 as
    // "1.23457e+06".
    snprintf(myBuffer, sizeof(myBuffer), "%g", arg.getDouble());
    break;
  case OvConfigArg::STRING:
  {
    const char *str = arg.getString();
    snprintf(myBuffer, sizeof(myBuffer), "%s", (str != nullptr) ? str : "");
    break;
  }
  case OvConfigArg::BOOL:
    snprintf(myBuffer, sizeof(myBuffer), "%s",
             OvUtil::convertBool(arg.getBool()));
    break;
  case OvConfigArg::SEPARATOR:
    // Carries no value, but keeps every name paired with one text.
    myBuffer[0] = '\0';
    break;
  default:
    return false;
  }
  packet->strToBuf(myBuffer);
  return packet->isValid();
}
