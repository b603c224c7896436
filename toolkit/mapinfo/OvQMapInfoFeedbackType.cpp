/*
 * Carries feedback type lines between a map and its prototype manager as plain texts. Reading adds
 * a line's text to the manager unless it is there already, and writing turns the manager's list
 * back into lines. The manager holds all the state, so this class keeps none.
 */
#include "OvQMapInfoFeedbackType.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"

OvQMapInfoFeedbackType::OvQMapInfoFeedbackType(OvQMapData *mapData, const QString &keyword,
                                               const QString &infoName)
  : OvQArgInfo(mapData, keyword, infoName)
{
}

OvQMapInfoFeedbackType::~OvQMapInfoFeedbackType() = default;

int OvQMapInfoFeedbackType::process(OvArgumentBuilder *arg)
{
  if (!OVQ_ASSERT((mapData() != NULL) && (arg != NULL)))
    return 2;

  // The prototype manager keeps every text it is given; a map lists each
  // feedback type once.
  OvQMapPrototypeMgr *mgr = mapData()->getPrototypeMgr();
  // Latin-1 maps each byte to one character and back, so the byte 0xE9 comes out unchanged when
  // addArgBuilder() converts with toLatin1().
  const QString text = QString::fromLatin1(arg->getFullString());
  // The comparison is exact: texts that differ only in case or spacing are separate entries.
  if (!mgr->registeredFeedbackTypes().contains(text))
    mgr->registerFeedbackType(text);
  return 1;
}

bool OvQMapInfoFeedbackType::processParams()
{
  return false;
}

int OvQMapInfoFeedbackType::addArgBuilder(std::list<OvArgumentBuilder *> *lines)
{
  if (!OVQ_ASSERT((mapData() != NULL) && (lines != NULL)))
    return 2;

  // Sorting works on a local copy, so the manager's own order stays as it was.
  QStringList feedbackTypes = mapData()->getPrototypeMgr()->registeredFeedbackTypes();
  feedbackTypes.sort();
  feedbackTypes.removeDuplicates();
  for (const QString &text : feedbackTypes)
  {
    auto *builder = new OvArgumentBuilder(512, '\0');
    builder->addPlain(text.toLatin1().constData());
    lines->push_back(builder);
  }
  return 1;
}
