// A map text read by the map library, processed into a map data by the map
// producer and written back through the producer's write path, whole (the
// map data is told it does not process changes, so every section is
// written from what it holds). What was written is read and written back
// the same way, twice: the third text written must equal the second, or
// the producer read something other than it had written.

#include <cstdint>
#include <memory>
#include <string>

#include <QString>

#include "FuzzSupport.h"
#include "FuzzToolkit.h"
#include "OvMapSimple.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQOrvoMapProducer.h"

namespace
{
const char *const TARGET = "fuzz_toolkit_map_info";

/// The producer with nothing to start or save: its map is read from a file
/// and it fills the map data it is bound to.
class FileMapProducer : public OvQOrvoMapProducer
{
public:
  FileMapProducer() : OvQOrvoMapProducer(QStringLiteral("robot1"), QStringLiteral("fuzz.map"), true)
  {
  }
  void startProduction() override {}
  void saveData() override {}

  void bind(OvQMapData *mapData)
  {
    myMapDataPtr = mapData;
    mapData->setMapProducer(this);
  }
  bool load(const std::string &path)
  {
    createOrvoMap();
    return myOrvoMap->readFile(path.c_str());
  }
  bool write(const std::string &path) { return myOrvoMap->writeFile(path.c_str()); }
};

/// Reads the file into a fresh producer and map data, processes it, writes
/// it back whole and returns the written text. False when the map library
/// refuses the file or the producer cannot write.
bool roundTrip(const std::string &inPath, const std::string &outPath, std::string *written)
{
  std::unique_ptr<OvQMapData> mapData(new OvQMapData(OvQMapId(QStringLiteral("fuzz.map"))));
  std::unique_ptr<FileMapProducer> producer(new FileMapProducer());
  producer->bind(mapData.get());
  bool ok = producer->load(inPath);
  if (ok)
  {
    QString errorText;
    producer->processMap(&errorText);
    mapData->removeSupportedFeature(QStringLiteral("ChangeProcessing"));
    ok = producer->updateOrvoMap() && producer->write(outPath);
    if (ok)
      *written = fuzz::readFile(outPath);
  }
  // The producer's parsers may hold tasks that know the map data.
  producer.reset();
  mapData.reset();
  fuzz::processEvents();
  return ok;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::startToolkit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  const std::string input = fuzz::scratchPath("input.map");
  const std::string paths[] = {fuzz::scratchPath("first.map"), fuzz::scratchPath("second.map"),
                               fuzz::scratchPath("third.map")};
  if (!fuzz::writeFile(input, std::string(reinterpret_cast<const char *>(data), size)))
    return 0;
  std::string first;
  if (!roundTrip(input, paths[0], &first))
    return 0;
  std::string second;
  if (!roundTrip(paths[0], paths[1], &second))
    fuzz::fail(TARGET, "the first text written does not read back", first, "");
  std::string third;
  if (!roundTrip(paths[1], paths[2], &third))
    fuzz::fail(TARGET, "the second text written does not read back", second, "");
  if (third != second)
    fuzz::fail(TARGET, "the third text written differs from the second", second, third);
  return 0;
}
