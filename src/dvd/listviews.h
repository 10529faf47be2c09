#pragma once

#include <functional>

class CommandStates;
class DvdTables;
class JobList;
class MessageBoxes;
class SkinObjects;
class StreamChoice;
class TextLookup;
class TitleListing;

// What the job list shows around its rows: the row in focus (its length in the
// window, the row the preview and stills use, its streams), the DVD title and chapter
// views with the marks each keeps, and the marks of every row at once.
class ListViews
{
public:
    struct Context {
        JobList &jobs;
        DvdTables &tables;
        TitleListing &listing;
        StreamChoice &streams;
        MessageBoxes &boxes;
        TextLookup &texts;
        SkinObjects &skin;
        CommandStates &commands;
        int &previewRow;
        std::function<bool()> fileEdition;
        std::function<bool()> converting;
        std::function<bool()> previewPlaying;
    };

    explicit ListViews(Context context);

    // A click in the list: the selected row is the one in focus; in the DVD edition the
    // marks are kept for the view shown and the stream lists show the row's streams.
    void rowClicked();
    // Titles only, or titles with their chapters: the disc's files are listed again in
    // the other view, with the marks that view kept.
    void switchView();
    // Every row's mark; storeForView also keeps the marks for the DVD view shown.
    void checkAll(bool checked, bool storeForView = false);

private:
    Context m_c;
};
