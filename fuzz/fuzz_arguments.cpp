// The argument builder and the argument parser. The input is lines: the
// first byte picks the builder's extra separator and capacity, the first
// line is added as text, the following lines until an empty one are added
// in the other ways, and the lines after it are option names asked of the
// parser in each typed form. The same words are parsed as a caller's argv
// too.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OvArgumentBuilder.h"
#include "OvArgumentParser.h"

namespace
{
/// Every question the parser answers, with each option name.
void askAll(OvArgumentParser &parser, const std::vector<std::string> &names,
            std::uint8_t options)
{
  for (const std::string &name : names)
  {
    const char *n = name.c_str();
    const bool first = (options & 1) != 0;
    parser.checkArgument(n);
    parser.checkParameterArgument(n, first);
    char *text = nullptr;
    bool set = false;
    parser.checkParameterArgumentString(n, &text, &set, first);
    bool flag = false;
    parser.checkParameterArgumentBool(n, &flag, &set, first);
    int number = 0;
    parser.checkParameterArgumentInteger(n, &number, &set, first);
    float single = 0;
    parser.checkParameterArgumentFloat(n, &single, &set, first);
    double value = 0;
    parser.checkParameterArgumentDouble(n, &value, &set, first);
    parser.checkParameterArgumentVar("%s", n);
    parser.checkParameterArgumentIntegerVar(&set, &number, "%s", n);
  }
  for (size_t i = 0; i <= parser.getArgc(); ++i)
    parser.getArg(i);
  if (parser.getArgc() > 1)
    parser.removeArg(parser.getArgc() / 2);
  parser.checkHelpAndWarnUnparsed(options >> 4);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  // The defaults file of the machine is no input of this target.
  OvArgumentParser::setDefaultArgumentFileName("/nonexistent/Orvo.args");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t options = input.u8();
  const std::uint8_t separatorChoice = input.u8();
  const char separator = (separatorChoice & 0x80) ? ',' : '\0';
  const unsigned int capacity = 1 + (separatorChoice & 0x7f);

  std::string text = input.until('\n');
  std::vector<std::string> additions;
  for (std::string line = input.until('\n'); !line.empty() && !input.empty();
       line = input.until('\n'))
    additions.push_back(line);
  std::vector<std::string> names;
  while (!input.empty())
    names.push_back(input.until('\n'));

  OvArgumentBuilder builder(capacity, separator);
  builder.setQuiet(true);
  builder.addPlain(text.c_str());
  std::vector<const char *> pointers;
  for (const std::string &line : additions)
    pointers.push_back(line.c_str());
  for (size_t i = 0; i < additions.size(); ++i)
  {
    const int position = static_cast<int>(i % 3) - 1;
    switch ((options >> 1) % 4)
    {
    case 0:
      builder.addPlain(additions[i].c_str(), position);
      break;
    case 1:
      builder.addPlainAsIs(additions[i].c_str(), position);
      break;
    case 2:
      builder.add("%s", additions[i].c_str());
      break;
    default:
      builder.addStrings(pointers.data(), static_cast<int>(pointers.size()),
                         position);
      break;
    }
  }
  if (options & 8)
    builder.compressQuoted((options & 1) != 0);

  OvArgumentBuilder copy(builder);
  OvArgumentBuilder assigned;
  assigned = copy;
  {
    OvArgumentParser parser(&builder);
    askAll(parser, names, options);
  }

  // The copy's words as the argv a program is started with.
  std::vector<std::vector<char>> storage;
  std::vector<char *> argv;
  for (unsigned int i = 0; i < assigned.getArgc(); ++i)
  {
    const char *arg = assigned.getArg(i);
    storage.emplace_back(arg, arg + strlen(arg) + 1);
  }
  for (std::vector<char> &arg : storage)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(storage.size());
  {
    OvArgumentParser parser(&argc, argv.data());
    askAll(parser, names, options);
    if (options & 4)
    {
      parser.addDefaultArgument(text.c_str(), 1);
      askAll(parser, names, options);
    }
  }
  return 0;
}
