#ifndef OVQCLIENTMAPPRODUCER_H
#define OVQCLIENTMAPPRODUCER_H

/// The map producer of a robot connection. So far it holds only the name of
/// the request that brings the map, which the toolkit tests to learn whether
/// the server offers a map at all.
class OvQClientMapProducer
{
public:
  /// "getMapWithMaxCategory". Any thread.
  static const char *getPacketName();
};

#endif // OVQCLIENTMAPPRODUCER_H
