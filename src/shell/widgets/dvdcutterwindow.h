#pragma once

#include "preview/segmenttrimmer.h"

#include <QDialog>

#include <functional>

class QTreeWidget;

// The trimming window `Tfm_dvdcutter`: the skin's form "cutter" draws its face and
// buttons; on top of it lie the list `lv` of the rows and the preview panel `pl_play`.
class DvdCutterWindow : public QDialog, public TrimmerList
{
    Q_OBJECT
public:
    explicit DvdCutterWindow(QWidget *parent = nullptr);

    std::function<void()> onShown;
    std::function<void()> onClosing;
    std::function<void()> onRowClick;
    // Whether a preview still plays into the panel, and how to stop it: the window
    // closes only after the player has let go of its panel.
    std::function<bool()> previewInPanel;
    std::function<void()> stopPreview;

    QTreeWidget *list() const { return m_list; }
    QWidget *previewPanel() const { return m_panel; }
    // Places from the layout file's "Cutpl_play" and "Cutlv" sections.
    void placeControls(const QRect &panel, const QRect &list);

    // TrimmerList
    void clearRows() override;
    void addRow(const QString &caption, const QString &begin, const QString &end) override;
    void setBeginText(int row, const QString &text) override;
    void setEndText(int row, const QString &text) override;
    int selectedRow() const override;
    void selectRow(int row) override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QTreeWidget *m_list = nullptr;
    QWidget *m_panel = nullptr;
};
