/*
 * Each slot names the functor interface that matches its arguments and leaves the choice between
 * typed and plain call to invokeAs().
 */
#include "OvQSystemEventWraptor.h"

#include "OvFunctor.h"

void OvQSystemEventWraptor::invoke(bool value)
{
  invokeAs<OvFunctor2<QObject *, bool>>(value);
}

void OvQSystemEventWraptor::invoke(QPoint point, int a, int b)
{
  invokeAs<OvFunctor4<QObject *, QPoint, int, int>>(point, a, b);
}

void OvQSystemEventWraptor::invoke(const QString &text, int a, int b)
{
  invokeAs<OvFunctor4<QObject *, QString, int, int>>(text, a, b);
}
