#ifndef TOLVANE_TESTS_TOOLKIT_CONFIGEDITORTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_CONFIGEDITORTESTSUPPORT_H

#include "OvQArgTable.h"
#include "OvQConfigBox.h"
#include "OvQListBox.h"
#include "OvQListBoxSection.h"

#include "ConfigServingRobotServer.h"
#include "TestIconFolders.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include <string>

/// What the tests of the configuration box and dialog share.
namespace ConfigEditorTest
{
typedef ConfigServingRobotServer::Section Section;
typedef ConfigServingRobotServer::Param Param;

/// How long a loopback round trip may take on a loaded machine.
constexpr int WAIT_MS = 15000;

inline Param intParam(const std::string &name, int value, int priority, const std::string &description = "",
                      int defaultValue = 0)
{
  return ConfigServingRobotServer::withPriority(ConfigServingRobotServer::intParam(name, value, defaultValue, 0, 100000),
                                                priority, description);
}

inline Param textParam(const std::string &name, const std::string &value, int priority)
{
  return ConfigServingRobotServer::withPriority(ConfigServingRobotServer::stringParam(name, value, "none"), priority);
}

/// The five priority icons, in the icon folder of the test (8 pixels, one
/// colour each).
inline void addPriorityIcons(TestIconFolders &icons)
{
  for (const char *name : {"important.png", "normal.png", "detailed.png", "expert.png", "factory.png"})
    icons.addIcon(QStringLiteral("priority/"), QString::fromLatin1(name));
  icons.use(TestIconFolders::FIRST);
}

/// Makes the parameter's row current as the operator does: its level and
/// section are chosen when they are not yet, then its row is made current,
/// which opens the Value cell's editor. The row; -1 when the table has no
/// such row.
inline int makeParamCurrent(OvQConfigBox &box, const QString &param)
{
  OvQArgTable *table = box.table();
  int row = table->findRow(param, QString());
  if (row < 0)
    return -1;
  if (table->rowPriority(row) > box.getPriority())
  {
    box.priorityCombo()->setCurrentIndex(table->rowPriority(row));
    box.handlePriorityActivated(table->rowPriority(row));
  }
  const QString section = table->rowSection(row);
  OvQListBox *list = box.sectionListBox();
  for (int index = 0; index < list->count() && box.getSectionName() != section; ++index)
  {
    if (static_cast<OvQListBoxSection *>(list->item(index))->getSectionName() == section)
      list->setCurrentRow(index);
  }
  table->makeRowCurrent(row);
  // A cursor the table placed itself has no editor open: the operator's
  // double click opens it.
  if (table->cellWidget(row, OvQArgTable::VALUE_COLUMN) == nullptr)
    table->edit(table->model()->index(row, OvQArgTable::VALUE_COLUMN));
  return row;
}

/// Types a value into the parameter's Value cell as the operator does: its
/// level and section are chosen when they are not yet, its row is made
/// current and the text goes into the open editor; the row is then marked
/// modified. False when the table has no such row or the edit did not take.
inline bool editValue(OvQConfigBox &box, const QString &param, const QString &text)
{
  OvQArgTable *table = box.table();
  const int row = makeParamCurrent(box, param);
  if (row < 0)
    return false;
  QLineEdit *editor = qobject_cast<QLineEdit *>(table->cellWidget(row, OvQArgTable::VALUE_COLUMN));
  if (editor != nullptr)
  {
    editor->setText(text);
  }
  else if (table->item(row, OvQArgTable::VALUE_COLUMN) != nullptr)
  {
    table->item(row, OvQArgTable::VALUE_COLUMN)->setText(text);
    table->handleValueChanged(row, OvQArgTable::VALUE_COLUMN);
  }
  return table->isRowModified(row);
}

/// The Value cell's text of the parameter; "<none>" without a row.
inline QString valueText(OvQConfigBox &box, const QString &param)
{
  const int row = box.table()->findRow(param, QString());
  return row < 0 ? QStringLiteral("<none>") : box.table()->cellText(row, OvQArgTable::VALUE_COLUMN);
}

/// The value a configuration file's text gives the parameter: the word
/// after its name at the start of a line; empty when none does.
inline std::string fileValue(const std::string &text, const std::string &name)
{
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.compare(0, name.size() + 1, name + " ") == 0)
    {
      const size_t value = line.find_first_not_of(' ', name.size());
      return value == std::string::npos ? std::string() : line.substr(value, line.find(' ', value) - value);
    }
    start = end + 1;
  }
  return std::string();
}
} // namespace ConfigEditorTest

#endif // TOLVANE_TESTS_TOOLKIT_CONFIGEDITORTESTSUPPORT_H
