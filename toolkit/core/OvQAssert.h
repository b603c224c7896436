#ifndef OVQASSERT_H
#define OVQASSERT_H

#include <QtGlobal>

/// The toolkit's assertions never stop the program: a failed condition is
/// reported on Qt's warning channel as "ASSERT: "<condition>" in <file>
/// (<line>)" and the caller carries on with its own recovery.
inline bool ovqAssertFailed(const char *condition, const char *file, int line)
{
  qWarning("ASSERT: \"%s\" in %s (%d)", condition, file, line);
  return false;
}

/// Evaluates to the condition's truth, reporting it when false:
///   if (!OVQ_ASSERT(toolkit != NULL)) return false;
#define OVQ_ASSERT(cond) ((cond) ? true : ovqAssertFailed(#cond, __FILE__, __LINE__))

/// Reports a failed allocation as "In file <file>, line <line>: Out of
/// memory" and carries on; Qt's own check would abort.
#define OVQ_CHECK_PTR(ptr)                                                   \
  do {                                                                       \
    if ((ptr) == nullptr)                                                    \
      qWarning("In file %s, line %d: Out of memory", __FILE__, __LINE__);    \
  } while (false)

#endif // OVQASSERT_H
