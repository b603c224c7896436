// The file parser over any text: keyword handlers in both forms, the
// remainder handler, comment delimiters and line buffers of any size. The
// first byte chooses the options, the rest is the file.

#include <cstdint>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvFunctor.h"

namespace
{
/// Reads every argument the ways the configuration and map readers do, and
/// refuses a line whose first argument is "refuse".
bool readArguments(OvArgumentBuilder *builder)
{
  for (unsigned int i = 0; i <= builder->getArgc(); ++i)
  {
    builder->isArgBool(i);
    builder->getArgInt(i);
    builder->getArgDouble(i);
    const char *arg = builder->getArg(i);
    if (arg != nullptr)
      (void)std::string(arg);
  }
  (void)std::string(builder->getFullString());
  (void)std::string(builder->getExtraString());
  OvArgumentBuilder copy(*builder);
  copy.compressQuoted(true);
  if (copy.getArgc() > 0)
    copy.removeArg(0, true);
  const char *first = builder->getArg(0);
  return first == nullptr || std::string(first) != "refuse";
}

bool plainHandler(OvArgumentBuilder *builder)
{
  return readArguments(builder);
}

bool errorHandler(OvArgumentBuilder *builder, char *buffer, unsigned int length)
{
  bool ok = readArguments(builder);
  if (!ok && buffer != nullptr && length > 0)
    snprintf(buffer, length, "refused %u words", builder->getArgc());
  return ok;
}

OvGlobalRetFunctor1<bool, OvArgumentBuilder *> ourPlain(&plainHandler);
OvGlobalRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int>
    ourWithError(&errorHandler);
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t options = input.u8();
  const std::uint8_t bufferChoice = input.u8();
  std::string text = input.rest();

  OvFileParser parser;
  parser.setQuiet(true);
  parser.addHandler("Section", &ourPlain);
  parser.addHandlerWithError("Param", &ourWithError);
  parser.addHandler("Cairn:", &ourPlain);
  if (options & 1)
    parser.addHandlerWithError(nullptr, &ourWithError);
  if (options & 2)
    parser.setCommentDelimiters({"#", "//", ";;"});
  if (options & 4)
    parser.clearCommentDelimiters();
  if (options & 8)
    parser.setMaxNumArguments(1 + (options >> 4));

  char error[256] = "";
  // Small buffers cut long lines into chunks; the largest is the reader's
  // own size.
  const int bufferLength =
      (bufferChoice & 0x80) ? OvFileParser::LINE_BUFFER_SIZE : 2 + bufferChoice;
  std::vector<char> buffer(static_cast<size_t>(bufferLength));
  FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  if (text.empty() || file == nullptr)
  {
    if (file != nullptr)
      fclose(file);
    return 0;
  }
  parser.parseFile(file, buffer.data(), bufferLength, (options & 16) == 0,
                   error, sizeof(error));
  fclose(file);

  // The same text line by line through parseLine.
  parser.resetCounters();
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    parser.parseLine(&line[0], error, sizeof(error));
    start = end + 1;
  }
  return 0;
}
