// The map file: read any text; a map that reads is saved, the save is read
// again and saved again. The second read must give the same map as the
// first (compared by what it saves) and a third save the same bytes as the
// second.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "OvMapSimple.h"

namespace
{
/// Reads name from the scratch folder and saves the map as saveName; the
/// saved bytes, or false when the file does not read or cannot be saved.
bool readAndSave(const char *name, const char *saveName, std::string *saved,
                 std::string *error)
{
  OvMapSimple map((fuzz::scratchDir() + "/").c_str());
  map.setQuietParsing(true);
  char errorBuffer[1024] = "";
  if (!map.readFile(name, errorBuffer, sizeof(errorBuffer)))
  {
    *error = errorBuffer;
    return false;
  }
  if (!map.writeFile(saveName))
  {
    *error = "saving failed";
    return false;
  }
  *saved = fuzz::readFile(fuzz::scratchPath(saveName));
  return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);
  if (!fuzz::writeFile(fuzz::scratchPath("in.map"), text))
    return 0;

  std::string first;
  std::string error;
  if (!readAndSave("in.map", "first.map", &first, &error))
    return 0;
  std::string second;
  if (!readAndSave("first.map", "second.map", &second, &error))
    fuzz::fail("fuzz_map_file", "a map that reads saved into a file that does not",
               first, error);
  if (second != first)
    fuzz::fail("fuzz_map_file",
               "the saved map read back to another map (its save differs)",
               first, second);
  std::string third;
  if (!readAndSave("second.map", "third.map", &third, &error))
    fuzz::fail("fuzz_map_file", "the second save does not read", second, error);
  if (third != second)
    fuzz::fail("fuzz_map_file", "the third save differs from the second", second,
               third);
  return 0;
}
