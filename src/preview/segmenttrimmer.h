#pragma once

#include <QString>

#include <functional>
#include <vector>

class JobList;
class MessageBoxes;
class PreviewCalls;
class PreviewPlayback;
class SkinObjects;
class TextLookup;

// The trimming window's list as the trimming logic fills and reads it.
class TrimmerList
{
public:
    virtual ~TrimmerList() = default;
    virtual void clearRows() = 0;
    virtual void addRow(const QString &caption, const QString &begin, const QString &end) = 0;
    virtual void setBeginText(int row, const QString &text) = 0;
    virtual void setEndText(int row, const QString &text) = 0;
    virtual int selectedRow() const = 0; // -1 when none
    virtual void selectRow(int row) = 0;
};

// Cutting DVD rows down to one segment: while a row plays in the trimming window,
// Set start and Set end store the time shown and the sector on screen; closing the
// window gives the rows their new lengths and size estimates.
class SegmentTrimmer
{
public:
    struct Context {
        JobList &jobs;
        PreviewPlayback &playback;
        PreviewCalls &engine;
        SkinObjects &skin;
        MessageBoxes &boxes;
        TextLookup &texts;
        std::function<bool()> converting;
        std::function<bool()> titleView;
        std::function<bool()> fileEdition;
        std::function<void()> recomputeOutputSizes;
        std::function<void()> showWindow; // shows the trimming window modally
    };

    explicit SegmentTrimmer(Context context);

    // `bt_cut`: the refusals, then the window.
    void bt_cutClick();
    // The window has been shown (its list is given) or is closing.
    void windowShown(TrimmerList &list);
    void windowClosing();

    void trimRowClick();
    void trimPlay();
    void markBegin();
    void markEnd();
    void back();    // "hou"
    void forward(); // "qian"

    // The job-list row of a window row; -1 when none.
    int jobRow(int windowRow) const;

private:
    void beginEndRefused();
    // Set start or Set end: the time shown and the sector on screen.
    void mark(bool begin);

    Context m_c;
    TrimmerList *m_list = nullptr;
    std::vector<int> m_rows; // window row -> job-list row
};
