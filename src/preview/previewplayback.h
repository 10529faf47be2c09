#pragma once

#include "preview/previewcalls.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CommandStates;
class JobList;
class MessageBoxes;
class SkinObjects;
class TextLookup;
struct TConvertInfo;

// A panel to play in: the surface showing the picture, and its size.
struct PreviewPanel {
    preview::VideoSurface *surface = nullptr;
    int width = 0;
    int height = 0;
};

// Playing a job-list row in the black panel of the main window or of the trimming
// window: start, stop, pause, the position shown once a second, seeks from the seek
// bars and 30-second steps. The engine plays asynchronously: Play returns at once and the
// engine reports the end, after which the panel is free again.
class PreviewPlayback : public QObject
{
    Q_OBJECT
public:
    struct Context {
        JobList &jobs;
        SkinObjects &skin;
        CommandStates &commands;
        MessageBoxes &boxes;
        TextLookup &texts;
        PreviewCalls &engine;
        std::function<bool()> converting;
        // Shows `pl_play` of the main window (or of the trimming window) and gives it.
        std::function<PreviewPanel(bool trimmer)> showPanel;
        // Hides `pl_play` of both windows.
        std::function<void()> hidePanels;
        int &previewRow;
        bool &seekDragging;
    };

    explicit PreviewPlayback(Context context, QObject *parent = nullptr);
    ~PreviewPlayback() override; // stops a preview

    bool previewPlaying() const { return m_playing; }
    bool previewPaused() const { return m_paused; }
    int playPosition() const { return m_playPosition; }
    bool trimmerOpen() const { return m_trimmerOpen; }
    // The engine still plays into a panel (until it reports its end, also after a Stop).
    bool inPlay() const { return m_engineRunning; }
    void setTrimmerOpen(bool open) { m_trimmerOpen = open; }
    QString previewSource() const { return m_source; }
    int previewRowIndex() const { return m_c.previewRow; }
    // A seek (a released seek bar, a 30-second step) has not reached the picture yet: what is
    // on screen is not yet the time shown.
    bool seeking() const { return m_playing && !m_paused && !m_play_time.isActive(); }
    void selectPreviewRow(int row) { m_c.previewRow = row; }
    QTimer &positionTimer() { return m_play_time; }

    // The Play button: a DVD row plays as playDvdRow, a file row as playFileRow.
    void play();
    // Space: stops a running preview, else plays the selected (or first) row.
    void togglePreview();
    void playDvdRow();
    void playFileRow();
    // The trimming window's Play on its own panel.
    void trimPlay(int row);
    void stopPreview();
    void togglePause();
    void stepBack() { step(QStringLiteral("play_time"), -30); }
    void stepForward() { step(QStringLiteral("play_time"), 30); }
    // From the time shown in a time object: back only to second 1, forward only
    // below the row's length.
    void step(const QString &timeObject, int seconds);

    void onPositionTick();
    void onSeekRelease(const QString &object);
    void onSeekDrag(const QString &object);
    void onPlaybackEvent();

    // Saves the frame on screen as a bitmap in the output folder.
    void saveSnapshot(const QString &outputFolderText);

    // A DVD row's length is its record's duration, a file row's its time text.
    int rowLength(int row) const;
    bool isDvdRow(int row) const;
    // "vts://NN*B*E*A*S*/root" from the row's DVD record.
    static QString dvdSourceText(const TConvertInfo &info);
    // The first free bitmap name for a row in a folder that ends with "/": named as its DVD
    // output is (dvdRowFileName), "_1", "_2"... when taken.
    static QString snapshotPath(const QString &folder, const QString &caption,
                                const std::function<bool(const QString &)> &exists,
                                const QString &titleCaption = {});

private:
    // What plays: a file row or a DVD row in the main window, or a DVD row in the trimming
    // window; each ends its own way.
    enum class PlayKind { File, Dvd, Trimmer };
    void startPlaying(int row, PlayKind kind);
    void onPlaybackEnded();
    void setStatus(int row, const QString &text);

    Context m_c;
    bool m_playing = false;
    bool m_paused = false;
    bool m_trimmerOpen = false;
    // The engine plays (from Play until its end is reported), which may outlast m_playing.
    bool m_engineRunning = false;
    PlayKind m_kind = PlayKind::File;
    int m_playPosition = 0;
    QString m_source;
    QTimer m_play_time;
};
