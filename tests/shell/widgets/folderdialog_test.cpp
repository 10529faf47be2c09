/*
 * Drives a real FolderDialog over a temporary tree holding two visible folders (one with a
 * subfolder), a hidden folder and a file, and checks what the tree lets be selected and what each
 * way of ending a showing leaves as the result. SetUp builds the tree, and the fixture owns one
 * dialog that each case reuses, so later showings see what earlier ones left. Modal showings go
 * through runModal, which acts from a timer once the dialog shows. Other cases call show() and
 * drive the dialog directly, without a modal loop.
 */
#include "shell/widgets/folderdialog.h"

#include "modalrun.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace
{

class FolderDialogTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // QTemporaryDir can fail to create its folder; every path built below would then rest on
        // an invalid root.
        ASSERT_TRUE(temp.isValid());
        // Cleaned so that the expected strings match the cleaned paths the dialog reports, as the
        // tree test compares with QDir::cleanPath.
        root = QDir::cleanPath(temp.path());
        // ".hidden" exists only so the tests can check that the tree leaves hidden folders out.
        for (const char *folder : {"alpha/inner", "beta", ".hidden"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
        // Opening for writing creates an empty notes.txt, which is enough; the tests expect the
        // tree never to hold it.
        QFile file(path("notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Joins with '/' on every platform; e.g. path("alpha/inner") gives root + "/alpha/inner".
    QString path(const QString &relative) const { return root + QLatin1Char('/') + relative; }

    QPushButton *button(const char *name) const
    {
        // Looks the button up by object name; a wrong name gives null, which the click would then
        // receive.
        return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // One modal showing through ShowFolderDialog, ended by `end`.
    QString showAndEnd(const QString &caption, const std::function<void()> &end)
    {
        // Written only by the callback handed to ShowFolderDialog, so it stays empty unless that
        // callback runs.
        QString returned;
        runModal(
            dialog,
            [&] {
                // An empty filter list means only folders can be chosen, as the disc image test
                // shows for a later showing.
                dialog.ShowFolderDialog(caption, {},
                                        [&returned](const QString &chosen) { returned = chosen; });
            },
            [&] {
                // Each showing must put its own caption into the window title.
                EXPECT_EQ(dialog.windowTitle(), caption);
                end();
            });
        return returned;
    }

    void chooseWithOk(const QString &folder)
    {
        // ASSERT in a void helper returns only from this helper; the failure is still recorded,
        // but the caller goes on.
        ASSERT_TRUE(dialog.selectPath(folder));
        QTest::mouseClick(button("btn_ok"), Qt::LeftButton);
    }

    QTemporaryDir temp;
    QString root;
    FolderDialog dialog;
};

TEST_F(FolderDialogTest, OkWithNothingSelectedKeepsTheDialogOpen)
{
    // Shown without a modal loop, so the clicks act at once and isVisible tells whether OK closed
    // the dialog.
    dialog.show();
    dialog.tree()->clearSelection();
    // With nothing selected, OK must neither close the dialog nor set a result.
    QTest::mouseClick(button("btn_ok"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.result().isEmpty());

    // A folder chosen afterwards still closes it.
    chooseWithOk(path("beta"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), path("beta"));
}

TEST_F(FolderDialogTest, TheSecondShowingEndsWithTheResultItsEndingLeaves)
{
    struct Case {
        const char *name;
        // Takes the fixture so that each ending can use its helpers and its dialog.
        std::function<void(FolderDialogTest &)> end;
        QString expected; // relative to the temporary folder; empty for no result
    };
    const Case cases[] = {
        {"Cancel empties it",
         [](FolderDialogTest &t) { QTest::mouseClick(t.button("btn_cancel"), Qt::LeftButton); },
         QString()},
        // Cancelled however it is closed: no folder, so nothing is read or switched again.
        {"the close box changes nothing", [](FolderDialogTest &t) { t.dialog.close(); },
         QString()},
        {"Escape changes nothing",
         [](FolderDialogTest &t) { QTest::keyClick(&t.dialog, Qt::Key_Escape); }, QString()},
        {"OK on another folder takes it",
         [](FolderDialogTest &t) { t.chooseWithOk(t.path("beta")); }, QStringLiteral("beta")},
        {"Enter in the tree presses the default button OK",
         [](FolderDialogTest &t) {
             // Selects a nested folder so the result can only come from the tree's current
             // selection, not from the earlier alpha.
             ASSERT_TRUE(t.dialog.selectPath(t.path("alpha/inner")));
             // Focus goes to the tree so that Return reaches it; the dialog must pass it on to OK
             // as its default button.
             t.dialog.tree()->setFocus();
             QTest::keyClick(t.dialog.tree(), Qt::Key_Return);
         },
         QStringLiteral("alpha/inner")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first picks alpha, so the second showing starts with a folder already chosen;
        // the empty expectations then prove that Cancel, closing and Escape clear it rather than
        // keep alpha.
        const QString first =
            showAndEnd(QStringLiteral("Output Directory"), [&] { chooseWithOk(path("alpha")); });
        ASSERT_EQ(first, path("alpha"));

        // The caption differs from the first showing's, so the title check in showAndEnd proves
        // the title is set anew each time.
        const QString second = showAndEnd(QStringLiteral("string 32"), [&] { c.end(*this); });
        // Relative names become absolute under root; e.g. "beta" becomes root + "/beta".
        const QString expected = c.expected.isEmpty() ? QString() : path(c.expected);
        EXPECT_EQ(second, expected);
        // The callback's value and dialog.result() must agree.
        EXPECT_EQ(dialog.result(), expected);
    }
}

TEST_F(FolderDialogTest, RightClickSelectsTheFolder)
{
    dialog.show();
    // Selecting alpha also opens the temporary folder in the tree, so its children have indexes.
    ASSERT_TRUE(dialog.selectPath(path("alpha"))); // opens the temporary folder
    QTreeView *tree = dialog.tree();
    const QModelIndex alpha = tree->currentIndex();
    // beta is taken as alpha's next sibling; the check below fails the test if sorting or
    // filtering puts another entry there.
    const QModelIndex beta = alpha.siblingAtRow(alpha.row() + 1);
    ASSERT_EQ(beta.data().toString(), QStringLiteral("beta"));
    // Scrolled into view so that visualRect gives a point inside the viewport.
    tree->scrollTo(beta);

    // The click goes to the viewport, which is the widget that receives an item view's mouse
    // events.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualRect(beta).center());
    QTest::mouseClick(button("btn_ok"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), path("beta"));
}

TEST_F(FolderDialogTest, TheTreeHoldsFoldersButNoFilesOrHiddenFolders)
{
    struct Case {
        QString path;
        bool held;
    };
    const Case cases[] = {
        {path("alpha"), true},    {path("alpha/inner"), true}, {path("alpha/../beta"), true},
        {path(".hidden"), false}, {path("notes.txt"), false},  {path("missing"), false},
        {QDir::homePath(), true}, {QStringLiteral("/"), true}, {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared each time so that a refused path leaves no earlier selection behind for
        // selectedPath.
        dialog.tree()->clearSelection();
        EXPECT_EQ(dialog.selectPath(c.path), c.held);
        // A held path is reported cleaned, e.g. root + "/alpha/../beta" as root + "/beta"; a
        // refused one gives an empty string.
        EXPECT_EQ(dialog.selectedPath(), c.held ? QDir::cleanPath(c.path) : QString());
    }
}

// Add DVD's showing lists disc images beside the folders, and only for that showing.
TEST_F(FolderDialogTest, ADiscImageCanBeChosenWhenImagesAreOffered)
{
    // Upper and lower case names check that both filters apply, and the space in "Film Disc.iso"
    // must survive into the result.
    for (const char *name : {"alpha/Film Disc.iso", "alpha/OLD.ISO"}) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString returned;
    runModal(
        dialog,
        [&] {
            dialog.ShowFolderDialog(QStringLiteral("DVD"), {"*.iso", "*.ISO"},
                                    [&returned](const QString &chosen) { returned = chosen; });
        },
        [&] {
            // notes.txt stays out even while filters are set.
            EXPECT_FALSE(dialog.selectPath(path("notes.txt"))) << "other files stay out";
            EXPECT_TRUE(dialog.selectPath(path("alpha/OLD.ISO")));
            EXPECT_TRUE(dialog.selectPath(path("alpha/inner")));
            chooseWithOk(path("alpha/Film Disc.iso"));
        });
    EXPECT_EQ(returned, path("alpha/Film Disc.iso"));

    // The same dialog with an empty filter list: the images listed in the previous showing must be
    // gone.
    const QString folder = showAndEnd(QStringLiteral("Output"), [&] {
        EXPECT_FALSE(dialog.selectPath(path("alpha/Film Disc.iso"))) << "a folder is asked for";
        chooseWithOk(path("beta"));
    });
    EXPECT_EQ(folder, path("beta"));
}

TEST_F(FolderDialogTest, AFolderMadeWhileTheDialogWasHiddenCanBeChosen)
{
    dialog.show();
    // Selecting lists the temporary folder before gamma exists.
    ASSERT_TRUE(dialog.selectPath(path("alpha"))); // the temporary folder is listed now
    dialog.hide();
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("gamma")));

    dialog.show();
    // Hiding and showing again keeps the selection.
    EXPECT_EQ(dialog.selectedPath(), path("alpha")); // still where the user left it
    // gamma must be found even though it was made after its parent was listed.
    EXPECT_TRUE(dialog.selectPath(path("gamma")));
}

} // namespace
