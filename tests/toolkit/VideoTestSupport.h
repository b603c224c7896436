#ifndef TOLVANE_TESTS_TOOLKIT_VIDEOTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_VIDEOTESTSUPPORT_H

#include "FakeProducer.h"
#include "OvQVideoData.h"
#include "OvQVideoProducer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstring>

/// A video producer that only counts pauses and resumes; frames are written
/// into the video data by the test (writeVideoFrame).
class TestVideoProducer : public CountingProducer<OvQVideoProducer>
{
public:
  void setVideoData(OvQVideoData *) override {}
};

/// A JPEG frame whose left half is one colour and right half another, so that
/// a picture tells a scaled frame from a cropped or mirrored one.
inline QByteArray makeJpegFrame(int width, int height, const QColor &left = Qt::red,
                                const QColor &right = Qt::blue, int quality = 90)
{
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height, left);
  painter.fillRect(width / 2, 0, width - width / 2, height, right);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", quality);
  return bytes;
}

/// Writes one frame into the video data as the video producer does on the
/// loop thread: size, length, bytes, then the new-frame notice. Any thread.
inline void writeVideoFrame(OvQVideoData &video, const QByteArray &bytes, int width, int height)
{
  video.beginWrite();
  video.setSize(width, height);
  const int length = static_cast<int>(bytes.size());
  if (video.setBufferLength(length))
    memcpy(video.getWriteBuffer(), bytes.constData(), static_cast<size_t>(length));
  video.endWrite(length);
}

/// Whether two colours match within a JPEG's rounding.
inline bool isNearColor(const QColor &actual, const QColor &expected, int tolerance = 24)
{
  return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
         && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

#endif // TOLVANE_TESTS_TOOLKIT_VIDEOTESTSUPPORT_H
