#ifndef CORVANCOPYRIGHTNOTICE_H
#define CORVANCOPYRIGHTNOTICE_H

#include <QString>

/// The makers' copyright notice, the one text that both the splash and the
/// About box show: a line for the maker and a line for its former company,
/// each with its years.
class CorvanCopyrightNotice
{
public:
  /// The translated notice, its two lines joined by a line break, the
  /// copyright signs filled in.
  static QString text();
};

#endif // CORVANCOPYRIGHTNOTICE_H
