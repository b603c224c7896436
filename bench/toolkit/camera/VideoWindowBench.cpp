// A video window showing a camera's frames: each frame a 640 x 480 JPEG
// (a gradient with shapes and sensor noise, quality 75, as a camera server
// sends them), decoded by the window and painted scaled into a 320 x 240
// window, offscreen.
//
// BM_VideoWindowFrameVsImageLoad: one frame written into the video data as
// the producer does, the window's refresh (copy under the data's lock,
// decode) and a synchronous repaint, against QImage::loadFromData of the
// same bytes alone. Reports the ratio (aim within 1.5x) and the time of
// each per frame.
//
// BM_VideoWindowFourWindows: four windows, each on its own camera, each
// given a new frame, refreshed and repainted in turn: frames per second in
// all (fps) and per window (fps_per_window), per second of wall time.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/toolkit_bench --benchmark_filter=VideoWindow

#include "BenchApplication.h"
#include "SideBySide.h"
#include <benchmark/benchmark.h>

#include "OvQVideoData.h"
#include "OvQVideoWindow.h"
#include "VideoTestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
const int kFrameWidth = 640;
const int kFrameHeight = 480;
const int kWindowWidth = 320;

/// A camera-like picture: smooth light, a few objects and per-pixel noise,
/// which is what makes a JPEG cost its decoding time.
QByteArray cameraFrame()
{
  QImage image(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient light(0, 0, kFrameWidth, kFrameHeight);
  light.setColorAt(0, QColor(30, 90, 160));
  light.setColorAt(1, QColor(200, 180, 60));
  painter.fillRect(image.rect(), light);
  painter.setBrush(QColor(240, 240, 240));
  painter.drawEllipse(QPoint(420, 200), 90, 90);
  painter.fillRect(60, 300, 180, 120, QColor(90, 160, 70));
  painter.end();
  unsigned int seed = 12345;
  for (int y = 0; y < kFrameHeight; ++y)
  {
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < kFrameWidth; ++x)
    {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) % 17) - 8;
      const QRgb pixel = line[x];
      line[x] = qRgb(qBound(0, qRed(pixel) + noise, 255), qBound(0, qGreen(pixel) + noise, 255),
                     qBound(0, qBlue(pixel) + noise, 255));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 75);
  return bytes;
}

/// One camera: its producer, video data and a shown window.
struct Camera
{
  Camera()
    : video(1, QStringLiteral("ptz"), &producer),
      window(&video, nullptr, "video", Qt::WindowFlags(), OvQVideoWindow::VIDEO_CUSTOM, kWindowWidth, false)
  {
    window.show();
  }

  void showFrame(const QByteArray &frame)
  {
    writeVideoFrame(video, frame, kFrameWidth, kFrameHeight);
    window.refreshVideoData();
    window.repaint();
  }

  TestVideoProducer producer;
  OvQVideoData video;
  OvQVideoWindow window;
};

void BM_VideoWindowFrameVsImageLoad(benchmark::State &state)
{
  ensureBenchApplication();
  const QByteArray frame = cameraFrame();
  Camera camera;
  camera.showFrame(frame);
  if (camera.window.grab().toImage().pixelColor(10, 10) == QColor(Qt::black))
  {
    state.SkipWithError("the frame did not show");
    return;
  }
  QImage loaded;
  runSideBySide(
    state, 1, "window", [&] { camera.showFrame(frame); },
    [&] { loaded.loadFromData(frame, "JPEG"); }, [] {});
  state.counters["frame_bytes"] = frame.size();
}
BENCHMARK(BM_VideoWindowFrameVsImageLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_VideoWindowFourWindows(benchmark::State &state)
{
  ensureBenchApplication();
  const QByteArray frame = cameraFrame();
  std::vector<std::unique_ptr<Camera>> cameras;
  for (int index = 0; index < 4; ++index)
    cameras.push_back(std::make_unique<Camera>());
  using Clock = std::chrono::steady_clock;
  double seconds = 0;
  for (auto _ : state)
  {
    const Clock::time_point start = Clock::now();
    for (const std::unique_ptr<Camera> &camera : cameras)
      camera->showFrame(frame);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double frames = 4.0 * static_cast<double>(state.iterations());
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
  state.counters["fps_per_window"] = seconds > 0 ? frames / seconds / 4 : 0;
}
BENCHMARK(BM_VideoWindowFourWindows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
