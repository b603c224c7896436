#include "CorvanCopyrightNotice.h"

#include <QChar>
#include <QCoreApplication>

QString CorvanCopyrightNotice::text()
{
  // The copyright signs go in through markers so that the translated text
  // stays plain ASCII.
  const QString sign(QChar(0x00A9));
  return QCoreApplication::translate("CorvanCopyrightNotice",
                                     "Copyright %1 2021-2026 Tolvane Robotics\n"
                                     "Copyright %2 2014-2020 Corvan Mobile Systems")
      .arg(sign, sign);
}
