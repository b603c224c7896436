/*
 * Checks a filter that connects a widget's slot to a data subject while the widget is shown and
 * disconnects it while hidden. Show and hide events reach the filter through Qt's event filter
 * mechanism, and a new connection brings one catch-up notice. Notices arrive through the event
 * loop, so tests wait for the lower bound of a count and then settle before checking its exact
 * value.
 */
#include "OvQDataProducer.h"
#include "OvQDataSubject.h"
#include "OvQDataVisibleEventFilter.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class CountingProducer : public OvQDataProducer
{
public:
  void pauseProduction() override { ++myPauses; }
  void resumeProduction() override { ++myResumes; }
  void stopProduction() override {}

  std::atomic<int> myPauses{0};
  std::atomic<int> myResumes{0};
};

class DataWidget : public QWidget
{
  Q_OBJECT

public:
  int myChanges = 0;
  int myOtherChanges = 0;

public slots:
  void handleDataChanged() { ++myChanges; }
  void handleOtherChange() { ++myOtherChanges; }
};

class InspectableFilter : public OvQDataVisibleEventFilter
{
public:
  using OvQDataVisibleEventFilter::OvQDataVisibleEventFilter;
  QObject *subject() const { return mySubject.data(); }
  bool isWidgetVisible() const { return myIsVisible; }
};

// Run before checking that nothing more arrives; the second pass picks up events posted while the
// first was being handled.
void settle()
{
  processPostedEvents();
  processPostedEvents();
}

/// A hidden widget watching a subject through the filter.
struct Watched
{
  // Declared before the widget so that it is destroyed after it, and the filter, a child of the
  // widget, goes while its subject still exists.
  OvQDataSubject subject{nullptr, "watchedSubject", nullptr, false};
  DataWidget widget;
  InspectableFilter *filter;

  explicit Watched(QObject *watchedSubject = nullptr)
  {
    filter = new InspectableFilter(&widget, watchedSubject ? watchedSubject : &subject,
                                   SLOT(handleDataChanged()));
    widget.installEventFilter(filter);
  }
};

} // namespace

TEST(OvQDataVisibleEventFilter, IsAChildOfTheWidgetWithItsName)
{
  Watched w;
  EXPECT_EQ(w.filter->parent(), &w.widget);
  EXPECT_EQ(w.filter->objectName(), QStringLiteral("VisibleEventFilter"));
  EXPECT_EQ(w.filter->subject(), &w.subject);
  EXPECT_FALSE(w.filter->isWidgetVisible());
}

TEST(OvQDataVisibleEventFilter, OnlyAShownWidgetHearsFromItsSubject)
{
  Watched w;
  w.subject.notifyDataChanged();
  settle();
  EXPECT_EQ(w.widget.myChanges, 0);

  // Showing brings one notice even though nothing changed meanwhile.
  w.widget.show();
  EXPECT_TRUE(w.filter->isWidgetVisible());
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myChanges >= 1; }));
  settle();
  EXPECT_EQ(w.widget.myChanges, 1);

  w.subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myChanges >= 2; }));

  w.widget.hide();
  EXPECT_FALSE(w.filter->isWidgetVisible());
  w.subject.notifyDataChanged();
  settle();
  // One catch-up notice plus one change; the change made while hidden adds nothing.
  EXPECT_EQ(w.widget.myChanges, 2);

  // Showing again connects once, not once more per show.
  w.widget.show();
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myChanges >= 3; }));
  w.subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myChanges >= 4; }));
  settle();
  // The second show adds its catch-up and the change after it adds one more, 2 + 1 + 1; a doubled
  // connection would overshoot.
  EXPECT_EQ(w.widget.myChanges, 4);
}

TEST(OvQDataVisibleEventFilter, AFilterMadeForAShownWidgetConnectsAtOnce)
{
  OvQDataSubject subject(nullptr, "shownSubject", nullptr, false);
  DataWidget widget;
  // Shown before the filter exists, so no show event will follow and the filter has to read the
  // visibility when constructed.
  widget.show();
  auto *filter = new InspectableFilter(&widget, &subject, SLOT(handleDataChanged()));
  widget.installEventFilter(filter);
  EXPECT_TRUE(filter->isWidgetVisible());
  // The catch-up notice, then every change, without waiting for a show.
  ASSERT_TRUE(processEventsUntil([&] { return widget.myChanges >= 1; }));
  subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return widget.myChanges >= 2; }));

  widget.hide();
  subject.notifyDataChanged();
  settle();
  EXPECT_EQ(widget.myChanges, 2);
}

TEST(OvQDataVisibleEventFilter, HidingTheLastObserverPausesTheProducer)
{
  CountingProducer producer;
  OvQDataSubject pausable(nullptr, "pausableSubject", &producer, true);
  pausable.setInitialized(true);
  // An initialized subject without observers pauses its producer, so one pause is already counted
  // before the widget comes in.
  ASSERT_TRUE(processEventsUntil([&] { return producer.myPauses == 1; }));

  Watched w(&pausable);
  w.widget.show();
  ASSERT_TRUE(processEventsUntil([&] { return producer.myResumes == 1; }));
  w.widget.hide();
  ASSERT_TRUE(processEventsUntil([&] { return producer.myPauses == 2; }));
}

TEST(OvQDataVisibleEventFilter, SameSubjectKeepsItsSlotAndAnotherSubjectTakesOver)
{
  Watched w;
  w.widget.show();
  // The subject is the same, so the call changes nothing, not even the slot named here.
  w.filter->setDataSubject(&w.subject, SLOT(handleOtherChange()));
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myChanges >= 1; }));
  w.subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myChanges >= 2; }));
  EXPECT_EQ(w.widget.myOtherChanges, 0);

  OvQDataSubject next(nullptr, "nextSubject", nullptr, false);
  w.filter->setDataSubject(&next, SLOT(handleOtherChange()));
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myOtherChanges >= 1; }));
  w.subject.notifyDataChanged();
  next.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return w.widget.myOtherChanges >= 2; }));
  settle();
  // The old subject's last change is not counted. The new one gives two: the catch-up on taking
  // over and its own change.
  EXPECT_EQ(w.widget.myChanges, 2);
  EXPECT_EQ(w.widget.myOtherChanges, 2);
}

TEST(OvQDataVisibleEventFilter, ADeletedSubjectReadsAsNone)
{
  QPointer<OvQDataSubject> subject = new OvQDataSubject(nullptr, "shortLived", nullptr, false);
  Watched w(subject.data());
  w.widget.show();
  settle();
  delete subject.data();
  EXPECT_EQ(w.filter->subject(), nullptr);

  // Captured from after the deletion, so a Qt warning about connecting or disconnecting a null
  // object would show up here.
  QtMessageCapture messages;
  w.widget.hide();
  w.widget.show();
  settle();
  EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join('\n').toStdString();
}

TEST(OvQDataVisibleEventFilter, OtherObjectsEventsAreLeftAlone)
{
  Watched w;
  QWidget stranger;
  // The filter now also gets events of a widget it was not made for, and has to ignore them.
  stranger.installEventFilter(w.filter);
  stranger.show();
  EXPECT_FALSE(w.filter->isWidgetVisible());
  w.subject.notifyDataChanged();
  settle();
  EXPECT_EQ(w.widget.myChanges, 0);
  stranger.removeEventFilter(w.filter);
}

#include "OvQDataVisibleEventFilterTest.moc"
