#ifndef OVCLIENTARG_H
#define OVCLIENTARG_H

#include "OvConfigArg.h"
#include "OvNetPacket.h"
#include "OvPriority.h"

/// Converts configuration parameters to and from their form in a network
/// packet.
///
/// A parameter record is: name, description (strings), priority (signed
/// byte), a type character and the value part of that type, and, when the
/// converter handles display hints, the display hint as a string. A
/// lower-case type character marks a record followed by its display hint.
///
/// Make one on the stack for a packet or a loop over packets: it keeps two
/// text buffers so that strings are read without allocating, which also
/// makes it unfit for sharing between threads.
class OvClientArg
{
public:
  enum
  {
    /// Size of the value text and display-hint buffers.
    BUFFER_LENGTH = 1024,
    /// Size of the buffers name and description are read into.
    NAME_BUFFER_LENGTH = 32000
  };

  /// isDisplayHintParsed: write lower-case type characters with display
  /// hints and read a display hint after each record. lastPriority: the
  /// highest priority this side understands; higher ones are lowered to it.
  explicit OvClientArg(bool isDisplayHintParsed = false,
                       OvPriority::Priority lastPriority =
                           OvPriority::LEVEL_FACTORY);
  virtual ~OvClientArg();

  /// True for the types that travel in packets: int, double, string, bool
  /// and separator.
  virtual bool isSendableParamType(const OvConfigArg &arg);

  /// Reads one parameter record at the packet's read position and replaces
  /// argOut with it. On a refused record the read position stays wherever
  /// reading stopped, so the rest of the packet cannot be trusted.
  virtual bool createArg(OvNetPacket *packet, OvConfigArg &argOut);

  /// Appends one parameter record.
  virtual bool createPacket(const OvConfigArg &arg, OvNetPacket *packet);

  /// Reads a bare value in the encoding of arg's type and stores it through
  /// arg's range-checking setter; the setter's result.
  virtual bool bufToArgValue(OvNetPacket *packet, OvConfigArg &arg);

  /// Appends the bare value in the encoding bufToArgValue reads.
  virtual bool argValueToBuf(const OvConfigArg &arg, OvNetPacket *packet);

  /// Appends the value as one text field ("%d", "%g", the text, "true" /
  /// "false"; an empty text for a separator).
  virtual bool argTextToBuf(const OvConfigArg &arg, OvNetPacket *packet);

protected:
  bool myIsDisplayHintParsed;
  OvPriority::Priority myLastPriority;
  char myBuffer[BUFFER_LENGTH];
  char myDisplayBuffer[BUFFER_LENGTH];
};

#endif // OVCLIENTARG_H
