#ifndef TOLVANE_FUZZ_FUZZNETAUDIO_H
#define TOLVANE_FUZZ_FUZZNETAUDIO_H

// The names the network audio target's server lists, shared with the seed
// maker: the first byte of an input picks the codec format (its low two
// bits), and the records' name selectors index this list.

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz
{
/// Record selectors at and above this are actions of the operator or the
/// device, not packets (see fuzz_net_audio_client.cpp).
constexpr std::uint8_t NET_AUDIO_FIRST_ACTION = 0xf0;

/// Format 0 wideband, 1 narrowband, 2 the unmarked names, 3 levels only:
/// the format's serve, client and layer-list names and layers 0, 1, 2 and
/// 7, then the shared level and end names.
inline std::vector<std::string> netAudioNames(std::uint8_t flags)
{
  static const char *const MARKS[] = {"WB", "NB", ""};
  std::vector<std::string> names;
  const int format = flags & 3;
  if (format < 3)
  {
    const std::string mark = MARKS[format];
    names.push_back("serveAudio" + mark);
    names.push_back("clientAudio" + mark);
    names.push_back("listAuxAudioLayers" + mark);
    for (int layer : {0, 1, 2, 7})
      names.push_back("serveAudio" + mark + "Aux" + std::to_string(layer));
  }
  for (const char *name : {"AudioVol", "AudioRecLev", "setAudioVol", "setAudioRecLev", "endClientAudio"})
    names.push_back(name);
  return names;
}
} // namespace fuzz

#endif // TOLVANE_FUZZ_FUZZNETAUDIO_H
