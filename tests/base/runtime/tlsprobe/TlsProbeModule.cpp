// A library with a variable of thread-local storage, opened at run time by
// the probe (TlsProbe.cpp): glibc allocates its block of thread-local storage
// for a thread when that thread first reaches the variable.
extern "C" __attribute__((visibility("default"))) int *tolvaneTlsProbeValue()
{
  static thread_local int value = 0;
  return &value;
}
