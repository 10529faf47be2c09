#pragma once

#include "preview/previewcalls.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct mpv_handle;
struct mpv_render_context;

namespace preview
{
class SectorClock;
}

// The preview panel's player, over libmpv: plays a media file, or sectors of a DVD title set
// given as the converter's DVD input text "vts://NN*B*E*A*S*/<root>" (the title set NN, its
// sectors B to E, the audio and subpicture stream ids, the folder holding VIDEO_TS or an
// image), into a video surface through libmpv's render API (the same on X11 and Wayland)
// or, with no surface, without picture or sound.
//
// One preview: InitPreviewWindow, SetEventFuntion and SetEndFunction, optionally Seek (the
// start position), Play, which starts playback and returns; when the end function has been
// called (playback ended, failed or was stopped), DestroyPreviewWindow.
//
// Threads: the engine lives on the UI thread and every call belongs to it; that thread must
// run its event loop: libmpv's events are handled there, and the event and end functions are
// called from there. Nothing waits: libmpv's events drive the engine.
class PreviewEngine : public QObject, public PreviewCalls, private preview::VideoSurface::Renderer
{
    Q_OBJECT

public:
    explicit PreviewEngine(QObject *parent = nullptr);
    ~PreviewEngine() override; // tears the player down; no Play may still be running

    // Headless playback as fast as it decodes (libmpv's untimed, and a null audio output that
    // keeps no time), for tests. Takes effect at once, also during playback.
    void setUntimed(bool untimed);

    // Creates the player drawing into the surface; nullptr: no picture, no sound. A surface
    // without an OpenGL context yet (never shown) plays the sound only. The width and
    // height are the panel's: the picture follows the surface's own size.
    void InitPreviewWindow(preview::VideoSurface *surface, int width, int height) override;

    // Called on the UI thread whenever playback runs (again): once it has started and
    // after each completed seek.
    void SetEventFuntion(std::function<void()> callback) override;

    // Called on the UI thread, from the event loop, once playback has ended, failed or been
    // stopped; once for each Play.
    void SetEndFunction(std::function<void()> callback) override;

    // Starts playing the source and returns; the end function reports its end (also when it
    // cannot be played). A Play while another one runs does nothing. Creates a window-less
    // player when none was made.
    // Playback starts unpaused. A DVD row plays its chosen audio (0: the first audio stream)
    // and shows its chosen subpicture; one first met late in the title is chosen then.
    void Play(const QString &source) override;
    void Play(const std::string &source);

    // Moves to whole seconds from the start of the source, to the exact picture: 0, or
    // negative on failure. Before Play (after InitPreviewWindow) it sets the start position
    // and any seconds >= 0 succeed, as the length is not known yet; so does a Seek while the
    // source is still being opened, applied once it is. During playback the seconds must lie
    // within [0, duration]. With nothing playing it fails. A DVD row's seconds count from its
    // earliest timestamp, as the converter counts them.
    int32_t Seek(int32_t seconds) override;

    // Pauses or resumes playback.
    void Pause() override;

    // Ends playback; the end function is called from the event loop.
    void Stop() override;

    // The sector shown: for a DVD source the first sector (a NAV pack) of the VOBU whose
    // pictures are on screen, within the source's sectors B..E, so that a segment cut there
    // starts at most one VOBU (about half a second) before the picture; for a file the byte
    // position read divided by 2048. Before the first picture: B, or 0 for a file. Negative
    // when nothing plays (before Play, after the end, after Stop). Reads the disc (a few
    // NAV packs, more after a seek).
    void GetBeginLBA(int32_t *lba) override;

    // Saves the picture on screen, at the video's display size (1024x576 for 16:9 PAL), as a
    // BMP at the path. Never replaces an existing file; writes nothing when nothing plays.
    bool CatchPicture(const QString &bmpPath) override;
    // The same, telling whether it wrote the file.
    bool catchPicture(const QString &bmpPath);

    // Ends the player; called once playback has ended (while it plays, it stops playback and
    // ends the player with it).
    void DestroyPreviewWindow() override;

    // True from Play until the end function has been called.
    bool isPlaying() const;
    // libmpv's pause state; false when nothing plays.
    bool isPaused() const;
    // Seconds from the start of the source of the picture on screen; none when nothing plays.
    std::optional<double> currentTime() const;
    // The MPEG stream ids (as in the DVD input text, MPEG audio as 0x1c0+n) of the audio
    // and subtitle being played; 0 when none is or nothing plays.
    int currentAudioStreamId() const;
    int currentSubpictureStreamId() const;

private:
    enum class SourceKind { None, File, Dvd };
    // Where a playback stands; the one state of the engine.
    enum class Phase {
        Idle,     // nothing plays and no window is ready
        Armed,    // a window is ready: Seek sets where the next Play starts
        Starting, // Play asked libmpv to load the source; its entry has not begun
        Loading,  // libmpv began the entry; a Seek waits for the file to load
        Playing,  // loaded and playing
        Stopping, // Stop asked; the end is on its way
        Ended,    // the end is seen; it is reported from the event loop, once
    };
    // Play has begun and its end has not been reported.
    static bool inPlayback(Phase phase) { return phase >= Phase::Starting; }

    bool createPlayer(preview::VideoSurface *surface);
    // The renderer's side, on the UI thread with the surface's context current.
    void render(unsigned framebuffer, int width, int height) override;
    void surfaceLost() override;
    void releaseSurface();
    void destroyPlayer();
    bool startPlayback(const std::string &source);
    void finishPlayback();
    void drainEvents();
    // Playback is over: its end is reported from the event loop, once.
    void scheduleEnd();
    void reportEnd();
    void chooseDvdTracks();
    bool playingNow() const;
    bool seekNow(int32_t seconds);
    std::optional<double> doubleProperty(const char *name) const;
    static void onWakeup(void *context);

    mpv_handle *m_mpv = nullptr;
    preview::VideoSurface *m_surface = nullptr; // drawn into by m_render
    mpv_render_context *m_render = nullptr;
    bool m_untimed = false;
    std::function<void()> m_callback;
    std::function<void()> m_endCallback;

    // Guards what libmpv's threads and the sector clock's readers share with the UI thread.
    mutable std::mutex m_mutex;
    Phase m_phase = Phase::Idle;
    bool m_destroyPending = false; // the player goes once the playback's end is reported
    int64_t m_entry = -1;       // libmpv's playlist entry of this playback
    int32_t m_startAt = 0;      // seconds, from a Seek before Play
    int32_t m_pendingSeek = -1; // a Seek between Play and the file being loaded
    SourceKind m_kind = SourceKind::None;
    long long m_begin = 0;
    int m_audioId = 0;
    int m_subpictureId = 0;
    bool m_audioChosen = false;
    bool m_subpictureChosen = false;
    std::shared_ptr<preview::SectorClock> m_clock;

    std::atomic<bool> m_drainQueued{false};
};
