#pragma once

#include "preview/videosurface.h"

#include <QString>

#include <cstdint>
#include <functional>

// The calls of the preview engine that playback, trimming and stills make; the
// engine over libmpv offers them, and tests script them.
class PreviewCalls
{
public:
    virtual ~PreviewCalls() = default;
    // The surface to draw into (nullptr: no picture, no sound) and its size; before Play.
    virtual void InitPreviewWindow(preview::VideoSurface *surface, int width, int height) = 0;
    // Called on the UI thread whenever playback runs (again): after the start and
    // after every completed seek.
    virtual void SetEventFuntion(std::function<void()> callback) = 0;
    // Called on the UI thread, from the event loop, once playback has ended, failed or
    // been stopped.
    virtual void SetEndFunction(std::function<void()> callback) = 0;
    // Starts playback and returns at once; its end is reported to the end function.
    virtual void Play(const QString &source) = 0;
    // Whole seconds from the start; negative on failure.
    virtual int32_t Seek(int32_t seconds) = 0;
    virtual void Pause() = 0; // toggles
    virtual void Stop() = 0;
    // The sector being played; negative once nothing plays.
    virtual void GetBeginLBA(int32_t *sector) = 0;
    // Saves the picture on screen as a BMP file; false when nothing was saved.
    virtual bool CatchPicture(const QString &bmpPath) = 0;
    virtual void DestroyPreviewWindow() = 0;
};
