#include "preview/previewengine.h"

#include "dvd/dvdinput.h"
#include "preview/sectorclock.h"
#include "preview/sectorfeed.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QThread>

#include "preview/mpvlibrary.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

Q_LOGGING_CATEGORY(lcPreview, "marlo.preview")

namespace
{

const MpvLibrary &libmpv()
{
    return MpvLibrary::loaded();
}

constexpr char kDvdProtocol[] = "vts";
constexpr int64_t kSectorBytes = 2048;

// The stream callbacks run on libmpv's demuxer thread; each opened stream owns its feed
// and calls nothing of libmpv.
int64_t readFeed(void *cookie, char *buffer, uint64_t bytes)
{
    return static_cast<preview::SectorFeed *>(cookie)->read(buffer, bytes);
}

int64_t seekFeed(void *cookie, int64_t offset)
{
    const int64_t position = static_cast<preview::SectorFeed *>(cookie)->seek(offset);
    return position < 0 ? static_cast<int64_t>(MPV_ERROR_GENERIC) : position;
}

int64_t sizeOfFeed(void *cookie)
{
    return static_cast<preview::SectorFeed *>(cookie)->size();
}

void closeFeed(void *cookie)
{
    delete static_cast<preview::SectorFeed *>(cookie);
}

int openDvdStream(void *, char *uri, mpv_stream_cb_info *info)
{
    std::string error;
    const auto input = dvd::DvdInput::parse(uri, &error);
    auto feed = std::make_unique<preview::SectorFeed>();
    if (!input || !feed->open(input->root(), input->titleSet(), input->beginSector(),
                              input->endSector(), &error)) {
        qCWarning(lcPreview, "cannot play %s: %s", uri, error.c_str());
        return MPV_ERROR_LOADING_FAILED;
    }
    info->cookie = feed.release();
    info->read_fn = readFeed;
    info->seek_fn = seekFeed;
    info->size_fn = sizeOfFeed;
    info->close_fn = closeFeed;
    return 0;
}

// In the render context's own thread and context: after the callback is cleared libmpv
// calls no update with the surface.
void freeRenderContext(mpv_render_context *render)
{
    libmpv().render_context_set_update_callback(render, nullptr, nullptr);
    libmpv().render_context_free(render);
}

const mpv_node *mapValue(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i) {
        if (std::strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    }
    return nullptr;
}

std::optional<int64_t> intValue(const mpv_node &map, const char *key)
{
    const mpv_node *value = mapValue(map, key);
    if (!value || value->format != MPV_FORMAT_INT64)
        return std::nullopt;
    return value->u.int64;
}

std::string stringValue(const mpv_node &map, const char *key)
{
    const mpv_node *value = mapValue(map, key);
    if (!value || value->format != MPV_FORMAT_STRING)
        return {};
    return value->u.string;
}

bool flagValue(const mpv_node &map, const char *key)
{
    const mpv_node *value = mapValue(map, key);
    return value && value->format == MPV_FORMAT_FLAG && value->u.flag;
}

// One entry of libmpv's track list.
struct Track {
    std::string type; // "video", "audio", "sub"
    int64_t id = 0;
    int64_t sourceId = -1; // the MPEG stream id for a DVD
    bool selected = false;
};

std::vector<Track> trackList(mpv_handle *mpv)
{
    std::vector<Track> tracks;
    mpv_node list;
    if (!mpv || libmpv().get_property(mpv, "track-list", MPV_FORMAT_NODE, &list) < 0)
        return tracks;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node &entry = list.u.list->values[i];
            tracks.push_back(Track{.type = stringValue(entry, "type"),
                                   .id = intValue(entry, "id").value_or(0),
                                   .sourceId = intValue(entry, "src-id").value_or(-1),
                                   .selected = flagValue(entry, "selected")});
        }
    }
    libmpv().free_node_contents(&list);
    return tracks;
}

int selectedSourceId(mpv_handle *mpv, const std::string &type)
{
    for (const Track &track : trackList(mpv)) {
        if (track.type == type && track.selected)
            return static_cast<int>(std::max<int64_t>(track.sourceId, 0));
    }
    return 0;
}

} // namespace

PreviewEngine::PreviewEngine(QObject *parent) : QObject(parent) {}

PreviewEngine::~PreviewEngine()
{
    destroyPlayer();
}

void PreviewEngine::setUntimed(bool untimed)
{
    m_untimed = untimed;
    if (m_mpv) {
        libmpv().set_property_string(m_mpv, "untimed", untimed ? "yes" : "no");
        libmpv().set_property_string(m_mpv, "ao-null-untimed", untimed ? "yes" : "no");
    }
}

void PreviewEngine::InitPreviewWindow(preview::VideoSurface *surface, int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    {
        std::lock_guard lock(m_mutex);
        if (inPlayback(m_phase))
            return;
    }
    destroyPlayer();
    if (!createPlayer(surface))
        return;
    std::lock_guard lock(m_mutex);
    m_phase = Phase::Armed;
    m_startAt = 0;
}

void PreviewEngine::SetEventFuntion(std::function<void()> callback)
{
    std::lock_guard lock(m_mutex);
    m_callback = std::move(callback);
}

void PreviewEngine::SetEndFunction(std::function<void()> callback)
{
    m_endCallback = std::move(callback);
}

bool PreviewEngine::createPlayer(preview::VideoSurface *surface)
{
    // libmpv refuses to start under a numeric locale other than C, which Qt sets.
    std::setlocale(LC_NUMERIC, "C");
    std::string why;
    if (!MpvLibrary::load(&why)) {
        qCWarning(lcPreview, "cannot load libmpv: %s", why.c_str());
        return false;
    }
    mpv_handle *mpv = libmpv().create();
    if (!mpv) {
        qCWarning(lcPreview, "cannot create the player");
        return false;
    }
    auto set = [mpv](const char *name, const char *value) {
        if (libmpv().set_option_string(mpv, name, value) < 0)
            qCWarning(lcPreview, "player option %s=%s refused", name, value);
    };
    // A plain embedded player: no scripts, no configuration, no keys of its own.
    for (const char *off :
         {"config", "terminal", "load-scripts", "osc", "ytdl", "load-stats-overlay",
          "load-osd-console", "load-auto-profiles", "input-default-bindings", "input-vo-keyboard",
          "input-cursor", "keep-open", "audio-display", "cover-art-auto"})
        set(off, "no");
    set("idle", "yes");
    set("hwdec", "no");
    set("osd-level", "0");
    // Seeks in MPEG program streams otherwise land up to half a second late.
    set("hr-seek-demuxer-offset", "1");
    // Untimed, the null audio output must not keep real time either: it would pace it all.
    set("untimed", m_untimed ? "yes" : "no");
    set("ao-null-untimed", m_untimed ? "yes" : "no");
    // The picture needs the surface's context, which a surface never shown does not have yet.
    const bool picture = surface && surface->runInContext([] {});
    if (surface && !picture)
        qCWarning(lcPreview, "the preview panel has no OpenGL context: playing without a picture");
    if (picture) {
        set("vo", "libmpv");
        // No hardware decoding, so no interop to probe (it would look for CUDA and print why not).
        set("gpu-hwdec-interop", "no");
        // A machine with only Mesa's software renderer still shows the picture.
        set("opengl-sw", "yes");
    } else {
        set("vo", "null");
    }
    // A machine without sound still shows the picture.
    set("ao", surface ? "pipewire,pulse,alsa,null" : "null");
    // MARLO_MPV_LOG=v (or another of libmpv's levels) shows more of libmpv's log.
    const QByteArray logLevel =
        qEnvironmentVariableIsSet("MARLO_MPV_LOG") ? qgetenv("MARLO_MPV_LOG") : "error";
    libmpv().request_log_messages(mpv, logLevel.constData());
    libmpv().set_wakeup_callback(mpv, &PreviewEngine::onWakeup, this);
    if (libmpv().initialize(mpv) < 0 ||
        libmpv().stream_cb_add_ro(mpv, kDvdProtocol, nullptr, openDvdStream) < 0) {
        qCWarning(lcPreview, "cannot start the player");
        libmpv().set_wakeup_callback(mpv, nullptr, nullptr);
        libmpv().terminate_destroy(mpv);
        return false;
    }
    libmpv().observe_property(mpv, 0, "track-list", MPV_FORMAT_NONE);
    // The render context comes before anything is loaded: libmpv's video output needs it.
    // It lives on the surface's render thread, as every call of libmpv's render functions.
    mpv_render_context *render = nullptr;
    if (picture) {
        surface->runInContext([&] {
            mpv_opengl_init_params gl{};
            gl.get_proc_address = [](void *context, const char *name) {
                return static_cast<preview::VideoSurface *>(context)->procAddress(name);
            };
            gl.get_proc_address_ctx = surface;
            char api[] = MPV_RENDER_API_TYPE_OPENGL;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                         {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (libmpv().render_context_create(&render, mpv, params) < 0) {
                render = nullptr;
                return;
            }
            // Called on one of libmpv's threads, which must not draw: the render thread does.
            libmpv().render_context_set_update_callback(
                render,
                [](void *context) {
                    static_cast<preview::VideoSurface *>(context)->requestFrame();
                },
                surface);
        });
        if (!render)
            qCWarning(lcPreview, "cannot draw the picture with OpenGL here: playing without it");
    }
    std::lock_guard lock(m_mutex);
    m_mpv = mpv;
    if (render) {
        m_render = render;
        m_surface = surface;
        surface->setRenderer(this);
    }
    return true;
}

void PreviewEngine::render(unsigned framebuffer, int width, int height)
{
    // On the surface's render thread: libmpv's render functions only.
    if (!m_render)
        return;
    mpv_opengl_fbo target{static_cast<int>(framebuffer), width, height, 0};
    int flip = 1;  // OpenGL's rows run bottom up, as the surface draws the texture
    int block = 0; // draw now: the surface shows it when it comes
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    libmpv().render_context_render(m_render, params);
}

void PreviewEngine::surfaceLost()
{
    // On the render thread, while the UI thread waits for it: what libmpv made in the
    // context goes now; playback goes on without a picture.
    if (m_render) {
        freeRenderContext(m_render);
        m_render = nullptr;
    }
    m_surface = nullptr;
}

void PreviewEngine::releaseSurface()
{
    if (!m_surface)
        return;
    preview::VideoSurface *surface = m_surface;
    surface->setRenderer(nullptr);
    if (m_render) {
        // After the callback is cleared libmpv calls no update with the surface; a render
        // under way has ended before this runs.
        mpv_render_context *render = m_render;
        surface->runInContext([render] { freeRenderContext(render); });
        m_render = nullptr;
    }
    m_surface = nullptr;
}

void PreviewEngine::destroyPlayer()
{
    if (!m_mpv)
        return;
    mpv_handle *mpv = m_mpv;
    // After this no wakeup arrives with this engine; posted drains find no player.
    libmpv().set_wakeup_callback(mpv, nullptr, nullptr);
    // The render context goes before the player, in the surface's context.
    releaseSurface();
    {
        std::lock_guard lock(m_mutex);
        m_mpv = nullptr;
        if (m_phase == Phase::Armed)
            m_phase = Phase::Idle;
        m_destroyPending = false;
    }
    libmpv().terminate_destroy(mpv);
}

void PreviewEngine::Play(const QString &source)
{
    Play(source.toStdString());
}

void PreviewEngine::Play(const std::string &source)
{
    {
        std::lock_guard lock(m_mutex);
        if (inPlayback(m_phase))
            return;
        m_phase = Phase::Starting;
        m_entry = -1;
        m_pendingSeek = -1;
    }
    // A source that cannot be played ends at once, reported from the event loop all the same.
    if (!startPlayback(source))
        scheduleEnd();
}

void PreviewEngine::scheduleEnd()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_phase == Phase::Ended)
            return;
        m_phase = Phase::Ended;
    }
    QMetaObject::invokeMethod(this, &PreviewEngine::reportEnd, Qt::QueuedConnection);
}

void PreviewEngine::reportEnd()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_phase != Phase::Ended)
            return;
    }
    finishPlayback();
    if (m_endCallback)
        m_endCallback();
}

bool PreviewEngine::startPlayback(const std::string &source)
{
    if (!m_mpv && !createPlayer(nullptr))
        return false;

    std::string url = source;
    SourceKind kind = SourceKind::File;
    std::shared_ptr<preview::SectorClock> clock;
    std::optional<dvd::DvdInput> input;
    if (dvd::DvdInput::isDvdInput(source)) {
        std::string error;
        input = dvd::DvdInput::parse(source, &error);
        if (input) {
            clock = preview::SectorClock::open(input->root(), input->titleSet(),
                                               input->beginSector(), input->endSector(), &error);
        }
        if (!input || !clock) {
            qCWarning(lcPreview, "cannot play %s: %s", source.c_str(), error.c_str());
            return false;
        }
        // libmpv looks the protocol up by the lower-case name it was registered with.
        url = kDvdProtocol + source.substr(3);
        kind = SourceKind::Dvd;
    }

    std::lock_guard lock(m_mutex);
    m_kind = kind;
    m_clock = clock;
    if (input) {
        m_begin = input->beginSector();
        m_audioId = input->audioStreamId();
        m_subpictureId = input->subpictureStreamId();
    }
    m_audioChosen = kind != SourceKind::Dvd;
    m_subpictureChosen = kind != SourceKind::Dvd;
    const std::string start = m_startAt > 0 ? "+" + std::to_string(m_startAt) : "none";
    m_startAt = 0;
    libmpv().set_property_string(m_mpv, "options/start", start.c_str());
    // It is an MPEG program stream: no guessing among the other formats.
    libmpv().set_property_string(m_mpv, "options/demuxer-lavf-format",
                            kind == SourceKind::Dvd ? "mpeg" : "");
    libmpv().set_property_string(m_mpv, "pause", "no");
    // The entry id is taken under the lock, so that no end of this entry is handled before
    // it is known.
    const char *command[] = {"loadfile", url.c_str(), "replace", nullptr};
    mpv_node result;
    if (libmpv().command_ret(m_mpv, command, &result) < 0) {
        qCWarning(lcPreview, "cannot play %s", source.c_str());
        return false;
    }
    m_entry = intValue(result, "playlist_entry_id").value_or(-1);
    libmpv().free_node_contents(&result);
    if (m_entry < 0)
        libmpv().get_property(m_mpv, "playlist/0/id", MPV_FORMAT_INT64, &m_entry);
    return true;
}

void PreviewEngine::finishPlayback()
{
    bool destroy;
    {
        std::lock_guard lock(m_mutex);
        m_phase = Phase::Idle;
        m_kind = SourceKind::None;
        m_clock.reset();
        destroy = m_destroyPending;
    }
    if (!destroy)
        return;
    if (QThread::currentThread() == thread())
        destroyPlayer();
    else
        QMetaObject::invokeMethod(this, &PreviewEngine::destroyPlayer, Qt::QueuedConnection);
}

void PreviewEngine::onWakeup(void *context)
{
    // Called on one of libmpv's threads, which must not call libmpv back: the events are
    // read on the UI thread.
    auto *engine = static_cast<PreviewEngine *>(context);
    if (!engine->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(engine, &PreviewEngine::drainEvents, Qt::QueuedConnection);
}

void PreviewEngine::drainEvents()
{
    m_drainQueued = false;
    while (m_mpv) {
        const mpv_event *event = libmpv().wait_event(m_mpv, 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_SHUTDOWN:
            scheduleEnd();
            return;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<const mpv_event_log_message *>(event->data);
            qCWarning(lcPreview, "%s: %s", message->prefix,
                      QByteArray(message->text).trimmed().constData());
            break;
        }
        case MPV_EVENT_START_FILE: {
            const auto *start = static_cast<const mpv_event_start_file *>(event->data);
            std::lock_guard lock(m_mutex);
            if (m_phase == Phase::Starting && start->playlist_entry_id == m_entry)
                m_phase = Phase::Loading;
            break;
        }
        case MPV_EVENT_FILE_LOADED: {
            int32_t pendingSeek;
            bool dvd;
            {
                std::lock_guard lock(m_mutex);
                if (m_phase != Phase::Loading)
                    break;
                m_phase = Phase::Playing;
                pendingSeek = m_pendingSeek;
                m_pendingSeek = -1;
                dvd = m_kind == SourceKind::Dvd;
            }
            if (dvd)
                chooseDvdTracks();
            if (pendingSeek >= 0)
                seekNow(pendingSeek);
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            // A DVD subpicture stream first shown late in the title appears as a new track.
            bool choose;
            {
                std::lock_guard lock(m_mutex);
                choose = m_phase == Phase::Playing && m_kind == SourceKind::Dvd;
            }
            if (choose)
                chooseDvdTracks();
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART: {
            std::function<void()> callback;
            {
                std::lock_guard lock(m_mutex);
                if (m_phase == Phase::Loading || m_phase == Phase::Playing)
                    callback = m_callback;
            }
            if (callback)
                callback();
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            bool ours;
            {
                std::lock_guard lock(m_mutex);
                ours = inPlayback(m_phase) && end->playlist_entry_id == m_entry;
            }
            if (ours)
                scheduleEnd();
            break;
        }
        default:
            break;
        }
    }
}

void PreviewEngine::chooseDvdTracks()
{
    int audioId;
    int subpictureId;
    {
        std::lock_guard lock(m_mutex);
        if (m_audioChosen && m_subpictureChosen)
            return;
        audioId = m_audioChosen ? -1 : m_audioId;
        subpictureId = m_subpictureChosen ? -1 : m_subpictureId;
    }
    bool audioChosen = audioId < 0;
    bool subpictureChosen = subpictureId < 0;
    if (subpictureId == 0) {
        libmpv().set_property_string(m_mpv, "sid", "no");
        subpictureChosen = true;
    }
    for (const Track &track : trackList(m_mpv)) {
        int64_t id = track.id;
        // Audio 0 is the first audio stream, as the converter takes it.
        if (!audioChosen && track.type == "audio" && (audioId == 0 || track.sourceId == audioId)) {
            if (!track.selected)
                libmpv().set_property(m_mpv, "aid", MPV_FORMAT_INT64, &id);
            audioChosen = true;
        } else if (!subpictureChosen && track.type == "sub" && track.sourceId == subpictureId) {
            if (!track.selected)
                libmpv().set_property(m_mpv, "sid", MPV_FORMAT_INT64, &id);
            subpictureChosen = true;
        }
    }
    std::lock_guard lock(m_mutex);
    m_audioChosen = audioChosen;
    m_subpictureChosen = subpictureChosen;
}

std::optional<double> PreviewEngine::doubleProperty(const char *name) const
{
    double value = 0;
    if (!m_mpv || libmpv().get_property(m_mpv, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

bool PreviewEngine::playingNow() const
{
    std::lock_guard lock(m_mutex);
    return m_mpv && inPlayback(m_phase) && m_phase != Phase::Stopping && m_phase != Phase::Ended;
}

bool PreviewEngine::seekNow(int32_t seconds)
{
    // libmpv's seek only queues and accepts any time: the range is checked here.
    const std::optional<double> duration = doubleProperty("duration");
    if (!duration || seconds > *duration)
        return false;
    const std::string to = std::to_string(seconds);
    const char *command[] = {"seek", to.c_str(), "absolute+exact", nullptr};
    return libmpv().command(m_mpv, command) >= 0;
}

int32_t PreviewEngine::Seek(int32_t seconds)
{
    if (seconds < 0)
        return -1;
    {
        std::lock_guard lock(m_mutex);
        if (!inPlayback(m_phase)) {
            if (m_phase != Phase::Armed)
                return -1;
            m_startAt = seconds;
            return 0;
        }
        if (m_phase == Phase::Ended || m_phase == Phase::Stopping)
            return -1;
        if (m_phase != Phase::Playing) {
            m_pendingSeek = seconds;
            return 0;
        }
    }
    return seekNow(seconds) ? 0 : -1;
}

void PreviewEngine::Pause()
{
    if (!playingNow())
        return;
    // Every command here is synchronous: libmpv runs a synchronous call ahead of queued
    // asynchronous ones, so mixing the two would reorder a Stop and the next Play's load.
    const char *command[] = {"cycle", "pause", nullptr};
    libmpv().command(m_mpv, command);
}

void PreviewEngine::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!inPlayback(m_phase) || m_phase == Phase::Stopping || m_phase == Phase::Ended)
            return;
        m_phase = Phase::Stopping;
    }
    // The end is reported at once: a load that has not begun yet would never report its end.
    if (m_mpv) {
        const char *command[] = {"stop", nullptr};
        libmpv().command(m_mpv, command);
    }
    scheduleEnd();
}

void PreviewEngine::GetBeginLBA(int32_t *lba)
{
    if (!lba)
        return;
    SourceKind kind;
    std::shared_ptr<preview::SectorClock> clock;
    long long begin;
    {
        std::lock_guard lock(m_mutex);
        if (!m_mpv || !inPlayback(m_phase) || m_phase == Phase::Stopping ||
            m_phase == Phase::Ended) {
            *lba = -1;
            return;
        }
        kind = m_kind;
        clock = m_clock;
        begin = m_begin;
    }
    if (kind != SourceKind::Dvd) {
        int64_t position = 0;
        if (libmpv().get_property(m_mpv, "stream-pos", MPV_FORMAT_INT64, &position) < 0)
            position = 0;
        *lba = static_cast<int32_t>(
            std::clamp<int64_t>(position / kSectorBytes, 0, std::numeric_limits<int32_t>::max()));
        return;
    }
    // The picture's presentation time, against the VOBU times in the NAV packs: libmpv's
    // read position runs about a second ahead of the picture.
    long long sector = begin;
    const std::optional<double> time = doubleProperty("time-pos");
    if (time && clock) {
        const double start = doubleProperty("demuxer-start-time").value_or(0);
        const auto ptm = static_cast<int64_t>(
            std::llround((*time + start) * preview::SectorClock::kTicksPerSecond));
        sector = clock->sectorAt(ptm).value_or(begin);
    }
    *lba = static_cast<int32_t>(sector);
}

bool PreviewEngine::CatchPicture(const QString &bmpPath)
{
    return catchPicture(bmpPath);
}

bool PreviewEngine::catchPicture(const QString &bmpPath)
{
    if (bmpPath.isEmpty() || QFile::exists(bmpPath) || !playingNow())
        return false;
    const char *command[] = {"screenshot-raw", "video", nullptr};
    mpv_node result;
    if (libmpv().command_ret(m_mpv, command, &result) < 0)
        return false;
    bool saved = false;
    const mpv_node *data = mapValue(result, "data");
    const auto width = intValue(result, "w");
    const auto height = intValue(result, "h");
    const auto stride = intValue(result, "stride");
    if (data && data->format == MPV_FORMAT_BYTE_ARRAY && width && height && stride &&
        stringValue(result, "format") == "bgr0" && *width > 0 && *height > 0 &&
        *stride >= *width * 4 && data->u.ba->size >= static_cast<size_t>(*stride * *height)) {
        // bgr0 is Format_RGB32's byte order on a little-endian machine.
        const QImage image(static_cast<const uchar *>(data->u.ba->data), static_cast<int>(*width),
                           static_cast<int>(*height), static_cast<qsizetype>(*stride),
                           QImage::Format_RGB32);
        QFile file(bmpPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            saved = image.save(&file, "BMP");
            file.close();
            if (!saved)
                file.remove();
        }
    }
    libmpv().free_node_contents(&result);
    return saved;
}

void PreviewEngine::DestroyPreviewWindow()
{
    bool playing;
    {
        std::lock_guard lock(m_mutex);
        playing = inPlayback(m_phase);
        m_destroyPending = playing;
    }
    if (playing)
        Stop();
    else
        destroyPlayer();
}

bool PreviewEngine::isPlaying() const
{
    return playingNow();
}

bool PreviewEngine::isPaused() const
{
    int paused = 0;
    if (!playingNow() || libmpv().get_property(m_mpv, "pause", MPV_FORMAT_FLAG, &paused) < 0)
        return false;
    return paused != 0;
}

std::optional<double> PreviewEngine::currentTime() const
{
    return playingNow() ? doubleProperty("time-pos") : std::nullopt;
}

int PreviewEngine::currentAudioStreamId() const
{
    return playingNow() ? selectedSourceId(m_mpv, "audio") : 0;
}

int PreviewEngine::currentSubpictureStreamId() const
{
    return playingNow() ? selectedSourceId(m_mpv, "sub") : 0;
}
