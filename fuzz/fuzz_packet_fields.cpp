// The field readers of the base and network packets over any data. The input
// is: a count of operations, that many operation bytes, then the packet's
// data. Each operation reads one field (or moves the read position), as a
// packet handler would. A reader must never go past the data, and a text
// read must always end within its buffer.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OvBasePacket.h"
#include "OvNetPacket.h"

namespace
{
void check(OvBasePacket &packet, const char *what)
{
  if (packet.getReadLength() > packet.getLength() ||
      packet.getLength() > packet.getMaxLength())
    fuzz::fail("fuzz_packet_fields", what,
               "read <= length <= capacity",
               std::to_string(packet.getReadLength()) + " " +
                   std::to_string(packet.getLength()) + " " +
                   std::to_string(packet.getMaxLength()));
}

void readFields(OvBasePacket &packet, OvNetPacket *net,
                const std::string &operations)
{
  for (unsigned char op : operations)
  {
    const int amount = op >> 3;
    switch (op & 7)
    {
    case 0:
      packet.bufToByte();
      packet.bufToUByte();
      break;
    case 1:
      packet.bufToByte2();
      packet.bufToUByte2();
      break;
    case 2:
      packet.bufToByte4();
      packet.bufToUByte4();
      break;
    case 3:
    {
      const int length = 1 + amount;
      std::vector<char> text(static_cast<size_t>(length) + 8, 'x');
      packet.bufToStr(text.data(), length);
      if (memchr(text.data(), '\0', static_cast<size_t>(length)) == nullptr)
        fuzz::fail("fuzz_packet_fields", "a text read left its buffer unended",
                   "a zero within " + std::to_string(length), "none");
      break;
    }
    case 4:
    {
      std::vector<char> bytes(static_cast<size_t>(amount) * 97 + 1);
      packet.bufToData(bytes.data(), static_cast<int>(amount) * 97);
      break;
    }
    case 5:
      if (net != nullptr)
        net->bufToDouble();
      else
        packet.bufToUByte4();
      break;
    case 6:
      packet.resetRead();
      break;
    default:
      packet.hasReadCapacity(amount - 8);
      break;
    }
    check(packet, "a read went past the data");
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t count = input.u8();
  const std::string operations = input.bytes(count);
  const std::uint8_t layout = input.u8();
  std::string bytes = input.rest();
  if (bytes.size() > 30000)
    bytes.resize(30000);

  // A network packet as the receivers hand it over.
  fuzz::PacketRecord record;
  record.command = static_cast<std::uint16_t>(layout * 3);
  record.data = bytes;
  OvNetPacket net;
  fuzz::fillPacket(record, &net);
  readFields(net, &net, operations);
  OvNetPacket copy(net);
  copy.resetRead();
  readFields(copy, &copy, operations);

  // A base packet over an outside buffer with a header and a footer.
  std::uint16_t header = layout & 15;
  std::uint16_t footer = layout >> 4;
  // The owner of a buffer keeps header and footer within what it holds.
  if (static_cast<size_t>(header) + footer > bytes.size())
    header = footer = 0;
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + 1);
  OvBasePacket base(static_cast<std::uint16_t>(buffer.size()), header,
                    buffer.data(), footer);
  base.setLength(static_cast<std::uint16_t>(bytes.size()));
  readFields(base, nullptr, operations);
  OvBasePacket owned(base);
  owned.resetRead();
  readFields(owned, nullptr, operations);
  return 0;
}
