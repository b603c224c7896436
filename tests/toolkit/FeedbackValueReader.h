#ifndef TOLVANE_TESTS_FEEDBACKVALUEREADER_H
#define TOLVANE_TESTS_FEEDBACKVALUEREADER_H

#include "OvQFeedbackSlider.h"

/// Reads a feedback slider's marker value, which the slider keeps to itself.
struct FeedbackValueReader : OvQFeedbackSlider
{
  static int of(OvQFeedbackSlider *slider)
  {
    int OvQFeedbackSlider::*value = &FeedbackValueReader::myFeedbackValue;
    return slider->*value;
  }
};

#endif // TOLVANE_TESTS_FEEDBACKVALUEREADER_H
