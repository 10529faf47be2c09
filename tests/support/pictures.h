#pragma once

// Pictures against ffmpeg's own decoding: what a preview shows is compared with the frame
// ffmpeg decodes from the same file at the same time.
#include "process/capturedrun.h"

#include <QImage>
#include <QRect>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pictures
{

// The file's frame at the time, as ffmpeg decodes it, scaled to the size; null on failure.
inline QImage referenceFrame(const std::string &path, double seconds, QSize size)
{
    const process::CapturedRun run = process::runCaptured(
        {"ffmpeg", "-nostdin", "-v", "error", "-ss", std::to_string(seconds), "-i", "file:" + path,
         "-frames:v", "1", "-s",
         std::to_string(size.width()) + "x" + std::to_string(size.height()), "-pix_fmt",
         "rgb24", "-f", "rawvideo", "-"});
    const size_t row = static_cast<size_t>(size.width()) * 3;
    if (size.isEmpty() || run.out.size() != row * static_cast<size_t>(size.height()))
        return {};
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), run.out.data() + y * row, row);
    return image;
}

// The mean absolute difference of the colour channels, 0..255 (255 when the sizes differ).
inline double difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    if (x.isNull() || x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (x.width() * x.height() * 3.0);
}

// Where a picture of the size lands when fitted into the area, kept in proportion and
// centred (black bars on two sides), as a player shows it.
inline QRect fitted(QSize picture, QSize area)
{
    const double scale = std::min(double(area.width()) / picture.width(),
                                  double(area.height()) / picture.height());
    const int w = int(std::lround(picture.width() * scale));
    const int h = int(std::lround(picture.height() * scale));
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

} // namespace pictures
