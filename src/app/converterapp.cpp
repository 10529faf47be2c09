/*
 * Builds the whole program around one main window and one set of shared state: the job list, the
 * DVD tables, the profile, the format and queue settings, the edition and the interface strings.
 * Each controller gets a Context of references and callbacks into that state, so the controllers
 * reach each other only through this object's lambdas. Controllers that are built later, such as
 * the session, are read through `this` when a lambda runs, not when it is made. After construction
 * a named sequence of start-up steps runs from the first showing or from startWithoutWindow.
 * Commands are defined by id once and then driven by the skin, the menus, the shortcuts and the
 * tray menu.
 */
#include "app/converterapp.h"

#include "core/commandline.h"
#include "core/consoleencoderprocess.h"
#include "core/graphicscard.h"
#include "dvd/dvddiscovery.h"
#include "dvd/listviews.h"
#include "dvd/streamchoice.h"
#include "dvd/titlelisting.h"
#include "platform/paths.h"
#include "platform/sleepinhibitor.h"
#include "profiles/catalogue.h"
#include "preview/previewengine.h"
#include "preview/previewplayback.h"
#include "preview/segmenttrimmer.h"
#include "shell/accessiblenames.h"
#include "shell/commandstatetable.h"
#include "shell/commandtable.h"
#include "shell/languages.h"
#include "shell/shortcuts.h"
#include "shell/skin/imagebutton.h"
#include "shell/skin/skinengine.h"
#include "shell/skincommands.h"
#include "shell/skinlayout.h"
#include "shell/widgets/backgroundmode.h"
#include "shell/widgets/captionwidgets.h"
#include "shell/widgets/commandbinding.h"
#include "shell/widgets/dialogs.h"
#include "shell/widgets/dvdcutterwindow.h"
#include "shell/widgets/folderdialog.h"
#include "shell/widgets/formatsettingsdialog.h"
#include "shell/widgets/joblistview.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/pickerpanels.h"
#include "shell/widgets/previewsurface.h"
#include "shell/widgets/propertiescommand.h"
#include "shell/widgets/propertiesdialog.h"
#include "shell/widgets/shortcutfilter.h"
#include "shell/widgets/theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonObject>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QUrl>

#include <algorithm>

// The order of construction matters. m_main comes first because FormCreate's strings and most
// contexts take it as skin, parent or command target. FormCreate must run before anything that
// dereferences m_texts or reads m_request's paths.
ConverterApp::ConverterApp(QString argv0, QString programFolder, QString configFolder,
                           QString stateFolder)
    : m_argv0(std::move(argv0)), m_programFolder(std::move(programFolder)),
      m_configFolder(std::move(configFolder)), m_stateFolder(std::move(stateFolder))
{
    // Under a plain QCoreApplication the cast gives null and no theme is applied; only a widget
    // application is themed.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        theme::apply(*app);
    QCoreApplication::setApplicationVersion(QStringLiteral(MARLO_VERSION));
    // The program's mark on its windows, the task bar and the tray icon.
    {
        // Each of the two picture sizes is added only if it loads. A file that cannot be read
        // gives a null pixmap and is left out of the icon.
        QIcon icon;
        for (const char *name : {"/images/marlo.png", "/images/marlo@2x.png"})
            if (const QPixmap picture(m_programFolder + QString::fromLatin1(name));
                !picture.isNull())
                icon.addPixmap(picture);
        // Only when neither picture loaded does the desktop theme's generic video icon stand in.
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("video-x-generic"));
        QApplication::setWindowIcon(icon);
    }
    // The main window holds the job list view and is built on the same m_jobs that every
    // controller below shares.
    m_main = std::make_unique<MainWindow>(m_jobs);
    // Message boxes and dialogs raised through m_boxes get the main window as their parent.
    m_boxes.setParent(m_main.get());
    // Fills m_texts and the encoder path and work directory in m_request. The builder on the next
    // line takes *m_texts, and the importer copies those two paths, so this call cannot move
    // later.
    FormCreate();

    // The builder owns the output-size estimates. The recompute callbacks below all end in its
    // recomputeOutputSizes over the whole job list.
    m_builder = std::make_unique<RequestBuilder>(m_jobs, m_edition, m_profile, m_format, *m_texts);
    m_remembered = std::make_unique<RememberedChoices>(m_edition, m_format);
    // The plain recompute, given to the format settings controller. Changing a format setting only
    // changes sizes, not which DVD streams are kept.
    const auto recompute = [this] { m_builder->recomputeOutputSizes(m_jobs); };
    // A new profile may keep every stream of a DVD title: the stream lists say what is kept.
    const auto profileChosen = [this] {
        m_builder->recomputeOutputSizes(m_jobs);
        // m_streams is built further down. The null check covers a profile chosen while the
        // constructor has not yet reached it. The file edition has no stream lists to refresh.
        if (m_streams && !m_edition.isFileEdition())
            m_streams->refresh();
    };
    // The selector changes the active profile and reports back through profileChosen, so output
    // sizes and kept streams follow every profile change.
    m_selector = std::make_unique<ProfileSelector>(
        ProfileSelector::Context{.profile = m_profile,
                                 .settings = m_format,
                                 .remembered = *m_remembered,
                                 .edition = m_edition,
                                 .texts = *m_texts,
                                 .boxes = m_boxes,
                                 .skin = *m_main,
                                 .programFolder = m_programFolder,
                                 .recomputeOutputSizes = profileChosen});
    // The picker's callbacks guard m_session because the session is built last. A question asked
    // before then is answered with "not converting".
    m_profilePicker = std::make_unique<ProfilePicker>(
        ProfilePicker::Context{.profile = m_profile,
                               .state = m_picker,
                               .edition = m_edition,
                               .texts = *m_texts,
                               .boxes = m_boxes,
                               .view = m_main->pickerPanels(),
                               .programFolder = m_programFolder,
                               .converting = [this] { return m_session && m_session->converting(); },
                               .previewPlaying = [this] { return previewPlaying(); },
                               .selectProfile = [this](int n) { m_selector->selectProfile(n); },
                               .leftMoveInt = [this] { return m_leftMoveInt; }});
    // The panels get the picker only after both exist, because the picker's context already refers
    // to the panels' view.
    m_main->pickerPanels().setPicker(m_profilePicker.get());
    // The format controller edits m_format and m_queueSettings in place. It is the same state the
    // dialog at 449 shows and the session later reads.
    m_formatController = std::make_unique<FormatSettingsController>(
        FormatSettingsController::Context{.settings = m_format,
                                          .queue = m_queueSettings,
                                          .profile = m_profile,
                                          .remembered = *m_remembered,
                                          .texts = *m_texts,
                                          .boxes = m_boxes,
                                          .recomputeOutputSizes = recompute});
    // The settings files read and write the profile, the picker state, the queue settings and the
    // output field. A loaded profile number goes through the selector like any other choice.
    m_settings = std::make_unique<SettingsFiles>(
        SettingsFiles::Context{.edition = m_edition,
                               .configFolder = m_configFolder,
                               .profile = m_profile,
                               .picker = m_picker,
                               .queue = m_queueSettings,
                               .outputField = *m_main,
                               .remembered = *m_remembered,
                               .skin = *m_main,
                               .selectProfile = [this](int n) { m_selector->selectProfile(n); },
                               .defaultOutputFolder = &paths::defaultOutputFolder});
    // One poster on the main window is shared by the piped helper runner and each console encoder
    // process that makeProcess creates.
    m_poster = std::make_unique<QtUiPoster>(m_main.get());
    m_piped = std::make_unique<PipedProcess>(*m_poster);
    // What the graphics card can encode is asked once, in the background.
    m_graphicsCard = std::make_unique<GraphicsCardProbe>(*m_piped);
    // m_main is the connection's context object, so the connection ends with the main window even
    // though the probe lives in its own member.
    QObject::connect(m_graphicsCard.get(), &GraphicsCardProbe::finished, m_main.get(),
                     [this] { showGraphicsCard(); });
    // The probe is handed the same encoder path and program folder that FormCreate put into
    // m_request.
    m_graphicsCard->start(m_programFolder + QStringLiteral("/register.dat"), m_programFolder);
    // The first call runs while the probe has not checked yet, so the note reads as still
    // checking. The finished signal calls it again with the result. m_set does not exist yet, so
    // only m_format is filled here.
    showGraphicsCard();
    // The encoder run makes a fresh console process per row through makeProcess. It keeps the
    // Pause menu item and the pause button captions equal, and passes each process's exit code to
    // the session, which moves the run on.
    m_encoder = std::make_unique<EncoderRun>(EncoderRun::Context{
        .jobs = m_jobs,
        .skin = *m_main,
        .texts = *m_texts,
        .boxes = m_boxes,
        .makeProcess = [this] { return std::make_unique<ConsoleEncoderProcess>(*m_poster); },
        .rowPointer = [this] { return m_session->rowPointer(); },
        .converting = [this] { return m_session->converting(); },
        .setPauseCaption =
            [this](const QString &caption) {
                // The menu item and the button say alike whether the row is paused.
                if (QAction *a = m_main->action(QStringLiteral("Pause1")))
                    a->setText(caption);
                // A skin without the button still gets the menu caption; each control is looked up
                // by name and skipped when absent.
                if (QAbstractButton *b = m_main->button(QStringLiteral("bt_pause")))
                    b->setText(caption);
            },
        .ended = [this](int exitCode) { m_session->JvCreateProcessTerminate(exitCode); }});
    // The merger reads the queue settings, profile and request at the time it runs, and runs its
    // helpers on the shared piped runner.
    m_merge = std::make_unique<Merger>(Merger::Context{.jobs = m_jobs,
                                                       .settings = m_queueSettings,
                                                       .profile = m_profile,
                                                       .request = m_request,
                                                       .runner = *m_piped,
                                                       .programFolder = m_programFolder});
    // The file dialogs are parented to the main window; their folder dialog is attached later, at
    // 446.
    m_fileDialogs.setParent(m_main.get());
    // The importer copies m_request's encoder path and work directory, which FormCreate has
    // already filled.
    m_importer = std::make_unique<FileImporter>(
        FileImporter::Context{.jobs = m_jobs,
                              .builder = *m_builder,
                              .runner = *m_piped,
                              .dialogs = m_fileDialogs,
                              .boxes = m_boxes,
                              .texts = *m_texts,
                              .commands = *m_main,
                              .encoderPath = m_request.encoderPath,
                              .workDir = m_request.workDir,
                              .converting = [this] { return m_session->converting(); },
                              .showJobList = [this] { m_main->jobListView()->setVisible(true); },
                              .lvClick = [this] { m_views->rowClicked(); }});
    m_ifoReader = makeIfoReader();
    // The listing fills the DVD tables from IFO files through the reader, and reports titles it
    // leaves out on the status line.
    m_listing = std::make_unique<TitleListing>(TitleListing::Context{
        .jobs = m_jobs,
        .tables = m_dvd,
        .texts = *m_texts,
        .reader = *m_ifoReader,
        .setEstimateRow = [this](int row) { m_builder->setEstimateRow(row); },
        .outputSize =
            [this](int64_t seconds) {
                // Turns a title's length in seconds and the builder's current kbps estimate into
                // the size text shown in its row.
                return outputSizeText(m_builder->estimateKbps(), int32_t(seconds));
            },
        .titleLeftOut =
            [this](const QString &path, int pgc, const QString &reason) {
                // For example, program chain 3 of /media/disc/VTS_01_0.IFO becomes "Program chain
                // 3 of VTS_01_0.IFO was left out: " followed by the reason, with the default
                // English text.
                m_main->SetStatusText(
                    m_texts
                        ->LookUpText(QStringLiteral("Add"), QStringLiteral("TitleLeftOut"),
                                     QStringLiteral("Program chain %1 of %2 was left out: %3"))
                        .arg(pgc)
                        .arg(QFileInfo(path).fileName(), reason));
            }});
    // Makes a filler bound to one combo box's object name, so audio and subtitles share one
    // implementation.
    const auto showList = [this](const char *name) {
        return [this, name](const QStringList &items, int current) {
            // A skin without the combo box simply gets nothing filled.
            if (auto *combo = m_main->findChild<QComboBox *>(QString::fromLatin1(name))) {
                combo->clear();
                combo->addItems(items);
                // An index past the list clears the selection. With two items and a current of 5,
                // the box shows no choice instead of a wrong one.
                combo->setCurrentIndex(current < items.size() ? current : -1);
            }
        };
    };
    // The stream choice asks the profile, through keptDvdStreams, which streams a title keeps, and
    // shows the result through the two fillers.
    m_streams = std::make_unique<StreamChoice>(StreamChoice::Context{
        .jobs = m_jobs,
        .tables = m_dvd,
        .texts = *m_texts,
        .showAudio = showList("cb_audio"),
        .showSubtitles = showList("cb_subtitle"),
        .keptStreams = [this] { return keptDvdStreams(m_profile); },
        .enableLists =
            [this](bool enabled) {
                // Both lists are enabled or disabled together.
                for (const char *name : {"cb_audio", "cb_subtitle"})
                    if (QWidget *combo = m_main->findChild<QWidget *>(QString::fromLatin1(name)))
                        combo->setEnabled(enabled);
            }});
    // activated is emitted only for the user's own choice. The refills done by the fillers above
    // therefore do not call back into the stream choice.
    for (const char *name : {"cb_audio", "cb_subtitle"})
        if (auto *combo = m_main->findChild<QComboBox *>(QString::fromLatin1(name)))
            QObject::connect(combo, &QComboBox::activated, combo, [this, name](int index) {
                // The name pointer refers to a string literal, which stays valid for the life of
                // the program, so comparing it here is enough to route the index.
                if (QLatin1String(name) == QLatin1String("cb_audio"))
                    m_streams->cb_audioChange(index);
                else
                    m_streams->cb_subtitleChange(index);
            });
    // The list views share m_previewRow with the preview playback, so a row click and the preview
    // agree on which row is shown.
    m_views = std::make_unique<ListViews>(
        ListViews::Context{.jobs = m_jobs,
                           .tables = m_dvd,
                           .listing = *m_listing,
                           .streams = *m_streams,
                           .boxes = m_boxes,
                           .texts = *m_texts,
                           .skin = *m_main,
                           .commands = *m_main,
                           .previewRow = m_previewRow,
                           .fileEdition = [this] { return m_edition.isFileEdition(); },
                           .converting = [this] { return m_session && m_session->converting(); },
                           .previewPlaying = [this] { return previewPlaying(); }});
    // Discovery adds DVDs and IFO folders through the listing. On an optical drive it first waits
    // for the disc to become readable.
    m_discovery = std::make_unique<DvdDiscovery>(DvdDiscovery::Context{
        .jobs = m_jobs,
        .tables = m_dvd,
        .listing = *m_listing,
        .dialogs = m_fileDialogs,
        .boxes = m_boxes,
        .texts = *m_texts,
        .commands = *m_main,
        .converting = [this] { return m_session && m_session->converting(); },
        .previewPlaying = [this] { return previewPlaying(); },
        .showJobList = [this] { m_main->jobListView()->setVisible(true); },
        .setListEnabled = [this](bool on) { m_main->jobListView()->setEnabled(on); },
        .lvClick = [this] { m_views->rowClicked(); },
        .onOpticalDrive =
            [](const QString &folder) { return DvdDiscovery::isOnOpticalDrive(folder); },
        .waitForDrive =
            [](const QString &folder, std::function<void()> then) {
                // The busy cursor is pushed once and popped once in the readiness callback, so the
                // override stack stays balanced for each wait.
                QApplication::setOverrideCursor(Qt::BusyCursor);
                DvdDiscovery::waitUntilReadable(folder, [then = std::move(then)] {
                    QApplication::restoreOverrideCursor();
                    // The caller's continuation runs only after the cursor is restored.
                    then();
                });
            }});
    // The session is the last piece of the run to be built. Every lambda above that reads
    // m_session without a null check is called only through it or later.
    m_session = std::make_unique<ConversionSession>(
        SessionContext{.jobs = m_jobs,
                     .edition = m_edition,
                     .settings = m_queueSettings,
                     .profile = m_profile,
                     .builder = *m_builder,
                     .request = m_request,
                     .encoder = *m_encoder,
                     .merge = *m_merge,
                     .boxes = m_boxes,
                     .texts = *m_texts,
                     .commands = *m_main,
                     .shell = m_shell,
                     .outputField = *m_main,
                     .previewPlaying = [this] { return previewPlaying(); },
                     .defaultOutputFolder = &paths::defaultOutputFolder,
                     .importing = [this] { return m_importer && m_importer->importing(); },
                     .graphicsCardFor =
                         [this](const QString &options) {
                             // The encoder options given in the string decide which device of the
                             // probed card is used.
                             return m_graphicsCard->card().deviceFor(options);
                         }});
    // m_background is created at 425, after this connection. A run cannot end before the
    // constructor has returned.
    QObject::connect(m_session.get(), &ConversionSession::runEnded, m_main.get(),
                     [this](int converted, int failed) {
                         m_background->notify(QStringLiteral("Conversion finished"),
                                              runSummaryText(converted, failed));
                     });
    // The machine does not suspend on idle while a run converts (logind's lock, where
    // there is logind).
    m_sleepInhibitor = std::make_unique<SleepInhibitor>();
    // StayAwake watches the session and the job list and reports whether the machine should stay
    // awake. The lambda turns each change into one hold or one release.
    m_stayAwake = std::make_unique<StayAwake>(*m_session, m_jobs);
    QObject::connect(m_stayAwake.get(), &StayAwake::wantedChanged, m_sleepInhibitor.get(),
                     [this](bool wanted) {
                         if (wanted)
                             m_sleepInhibitor->hold(QStringLiteral("Converting videos"));
                         else
                             m_sleepInhibitor->release();
                     });

    // The preview draws into an OpenGL surface in the panel; where there is no OpenGL
    // (the offscreen platform of tests) it plays without a picture.
    m_engine = std::make_unique<PreviewEngine>();
    // The playback shows its picture in the main window's pl_play panel or in the trimming
    // window's panel, through showPreviewPanel.
    m_playback = std::make_unique<PreviewPlayback>(PreviewPlayback::Context{
        .jobs = m_jobs,
        .skin = *m_main,
        .commands = *m_main,
        .boxes = m_boxes,
        .texts = *m_texts,
        .engine = *m_engine,
        .converting = [this] { return m_session && m_session->converting(); },
        .showPanel = [this](bool trimmer) { return showPreviewPanel(trimmer); },
        .hidePanels =
            [this] {
                if (QWidget *panel = m_main->control(QStringLiteral("pl_play")))
                    panel->hide();
                // The trimming window is built at 453. Until then only the main panel can be
                // hidden.
                if (m_dvdcutter)
                    m_dvdcutter->previewPanel()->hide();
            },
        .previewRow = m_previewRow,
        .seekDragging = m_seekDragging});
    // The trimmer drives the same playback and engine. Its recomputeOutputSizes keeps sizes
    // current after a row's segment changes.
    m_trimmer = std::make_unique<SegmentTrimmer>(SegmentTrimmer::Context{
        .jobs = m_jobs,
        .playback = *m_playback,
        .engine = *m_engine,
        .skin = *m_main,
        .boxes = m_boxes,
        .texts = *m_texts,
        .converting = [this] { return m_session && m_session->converting(); },
        .titleView = [this] { return m_dvd.titleView; },
        .fileEdition = [this] { return m_edition.isFileEdition(); },
        .recomputeOutputSizes = [this] { m_builder->recomputeOutputSizes(m_jobs); },
        .showWindow = [this] { m_dvdcutter->open(); }});

    // FormCreate clears the program name and only the StoreExeFileName step sets it again. The
    // first showing therefore passes false, and every later showing passes true.
    m_main->onShow = [this] { m_firstShow.FormShow(!m_edition.exeFileName().isEmpty()); };
    m_main->onCloseQuery = [this] {
        // quitNow sets m_quitting, so the settings close query is skipped and nothing is asked or
        // written.
        const bool closing = m_quitting || m_settings->closeQuery();
        // A closing window takes its preview with it.
        if (closing && previewPlaying())
            m_playback->stopPreview();
        return closing;
    };
    m_main->onUpdateCommandStates = [this] { updateCommandStates(); };
    // The layout comes from the program folder and is read both by the start-up steps and by the
    // skin commands.
    m_layout = std::make_unique<SkinLayout>(m_programFolder);
    m_main->setLayout(m_layout.get());
    m_skinCommands = std::make_unique<SkinCommands>(
        SkinCommands::Context{.boxes = m_boxes,
                              .texts = *m_texts,
                              .layout = *m_layout,
                              .converting = [this] { return m_session->converting(); },
                              .previewPlaying = [this] { return previewPlaying(); },
                              .titleView = [this] { return m_dvd.titleView; },
                              .exeFileName = [this] { return m_edition.exeFileName(); },
                              .windowTopLeft = [this] { return m_main->geometry().topLeft(); }});
    // A menu name the main window does not know opens nothing.
    m_skinCommands->setMenuOpener([this](const QString &menu, const QPoint &at) {
        if (QMenu *m = m_main->menu(menu))
            m->popup(at);
    });
    // Owned by the main window through Qt's parent, not by a smart pointer like the others.
    m_background = new BackgroundMode(m_main.get());
    // The order below matters. buildShortcuts takes runners by command id, so connectCommands must
    // already have defined those ids. buildLanguageMenu needs m_texts and the tools menu.
    buildFirstShowSequence();
    buildLanguageMenu();
    connectCommands();
    buildShortcuts();
    // A new selection enables or disables the commands that need one.
    QObject::connect(&m_jobs, &JobList::selectionChanged, m_main.get(), [this] {
        // Selection decides which commands are enabled, so the states are recomputed on every
        // change.
        updateCommandStates();
        // The stream lists always show the selected row's streams.
        if (!m_edition.isFileEdition() && m_jobs.firstSelected() >= 0)
            m_streams->fillStreamLists(m_jobs.firstSelected());
    });
    // The DVD tables close up behind a removed row, as the row records do.
    QObject::connect(&m_jobs, &JobList::rowRemoved, m_main.get(),
                     [this](int row) { m_dvd.removeRow(row); });
    // A click in the list shows the row's length and remembers the DVD view's marks.
    QObject::connect(m_main->jobListView(), &QAbstractItemView::clicked, m_main.get(),
                     [this] { m_views->rowClicked(); });

    // The dialogs exist, hidden, from start-up on, in this order after the main window.
    m_dir = std::make_unique<FolderDialog>(m_main.get());
    // The folder dialog is attached here and detached in the destructor before m_dir is reset.
    m_fileDialogs.setFolderDialog(m_dir.get());
    m_about = std::make_unique<NamedDialog>(QStringLiteral("Tfm_about"), QStringLiteral("About"),
                                            m_main.get());
    // The dialog edits the shared m_format through the same controller built at 179.
    m_set = std::make_unique<FormatSettingsDialog>(m_format, *m_formatController, m_main.get());
    m_info = std::make_unique<PropertiesDialog>(m_main.get());
    // Properties are shown in the single PropertiesDialog made on the line above.
    m_properties = std::make_unique<PropertiesCommand>(PropertiesCommand::Context{
        .jobs = m_jobs, .boxes = m_boxes, .texts = *m_texts, .dialog = *m_info});
    // Built last. connectPreview sets its callbacks, which refer to m_playback and m_trimmer, both
    // already built.
    m_dvdcutter = std::make_unique<DvdCutterWindow>(m_main.get());
    connectPreview();
}

// Ends in a set order: the kept list is closed, the shortcut filter is removed, a running row is
// stopped, helper processes are awaited, and then the pieces are destroyed before the members they
// hold references to.
ConverterApp::~ConverterApp()
{
    // A clean end: the kept job list is no longer needed.
    if (m_keeper)
        m_keeper->finish();
    // The filter is unhooked from the application before the member that owns it is destroyed.
    // Otherwise the application would still call into a deleted filter.
    if (m_shortcutFilter)
        QCoreApplication::instance()->removeEventFilter(m_shortcutFilter.get());
    // Leave no half-written file behind: a running row is stopped the way Stop does
    // it, so the encoder finishes the file it has, and a merge still running completes.
    if (m_session && m_session->converting()) {
        // The session's own Stop path goes first, then the encoder is made to finish its current
        // file at once.
        m_session->stopConversion();
        m_encoder->finishNow();
    }
    // Waits for a running helper, such as a merge, instead of cutting it off.
    if (m_piped && m_piped->busy())
        m_piped->waitUntilDone();

    // The encoder and helper children end with the window; dialogs go first, they
    // are children of the main window.
    m_session.reset();
    // The session goes first because its context refers to the encoder, merger and builder. The
    // importer goes before the encoder for the same reason.
    m_importer.reset();
    m_encoder.reset();
    // A preview ends before its engine; its worker is joined.
    m_trimmer.reset();
    m_playback.reset();
    m_engine.reset();
    m_dvdcutter.reset();
    m_properties.reset();
    m_info.reset();
    // The file dialogs forget the folder dialog before m_dir deletes it, so they hold no dangling
    // pointer.
    m_fileDialogs.setFolderDialog(nullptr);
    m_set.reset();
    m_about.reset();
    m_dir.reset();
}

// Resets the edition, start-up and profile state, chooses the interface language and builds
// m_texts. The language is taken from the saved choice, then the desktop's UI languages, matched
// against the languages found in the program folder.
void ConverterApp::FormCreate()
{
    m_edition.setExeFileName(QString());
    m_startupDone = false;
    // -1 for both means no category and no profile is chosen until settings load or the picker
    // selects one.
    m_profile.currentCategory = -1;
    m_profile.activeProfile = -1;
    QStringList codes;
    for (const languages::Language &language : languages::available(m_programFolder))
        codes << language.code;
    const QString language = languages::choose(languages::savedChoice(m_configFolder),
                                               QLocale::system().uiLanguages(), codes);
    m_texts = std::make_unique<InterfaceStrings>(InterfaceStrings::Context{
        .programFolder = m_programFolder,
        .edition = m_edition,
        .skin = *m_main,
        .boxes = m_boxes,
        .converting = [this] { return m_session && m_session->converting(); },
        .language = language == QLatin1String("en") ? QString() : language});
    // The request's encoder path and work directory are fixed here once. The importer and the
    // probe copy or use these same values.
    m_request.encoderPath = m_programFolder + QStringLiteral("/register.dat");
    m_request.workDir = m_programFolder;
    m_main->loadFormPictures(m_programFolder);
}

// Builds the settings dialog's graphics card note and detail from the probe's result. Until the
// probe has checked, usable stays false and the note says it is checking.
void ConverterApp::showGraphicsCard()
{
    // What the settings dialog says of the card, in the user's language.
    if (!m_graphicsCard || !m_texts)
        return;
    const auto text = [this](const char *key, const char *english) {
        return m_texts->LookUpText(QStringLiteral("Main"), QString::fromLatin1(key),
                                   QString::fromUtf8(english));
    };
    const GraphicsCard &card = m_graphicsCard->card();
    // Usable needs both a finished check and at least one codec. A card found to encode nothing
    // never counts as usable.
    m_format.graphicsCardUsable = m_graphicsCard->checked() && card.encodesAnything();
    // A short line in the dialog; the encoder's own words as its tool tip.
    m_format.graphicsCardDetail = card.encodesAnything() ? card.device : card.why;
    // The reason text picks the note by prefix: "no device" and "no driver" get their own notes,
    // and any other reason is reported as a refusal.
    if (!m_graphicsCard->checked())
        m_format.graphicsCardNote =
            text("Graphics card checking", "Checking what the graphics card can do\u2026");
    else if (card.encodesAnything())
        m_format.graphicsCardNote =
            text("Graphics card works", "Encodes %1 on the graphics card.")
                .arg(card.h264 && card.hevc ? QStringLiteral("H.264 and HEVC")
                     : card.h264            ? QStringLiteral("H.264")
                                            : QStringLiteral("HEVC"));
    else if (card.why.startsWith(QLatin1String("no device")))
        m_format.graphicsCardNote =
            text("Graphics card no device", "Not available: no graphics device found.");
    else if (card.why.startsWith(QLatin1String("no driver")))
        m_format.graphicsCardNote =
            text("Graphics card no driver", "Not available: the graphics driver cannot be used.");
    else
        m_format.graphicsCardNote =
            text("Graphics card refused", "Not available: the graphics card refuses to encode.");
    // An open dialog is refreshed at once; a closed one reads m_format when it is next opened.
    if (m_set && m_set->isVisible())
        m_set->showGraphicsCard();
}

// Translates the text of each skin object in the main window and the trimming window. The object's
// name is the key and its current English text is the fallback.
void ConverterApp::translateSkinTexts()
{
    // The skin's own captions and labels, by object name; objects whose text is a value
    // (times, sizes) have no key and keep theirs.
    const QString section = QStringLiteral("Skin");
    for (QWidget *window : {static_cast<QWidget *>(m_main.get()),
                            static_cast<QWidget *>(m_dvdcutter.get())}) {
        skin::SkinnedWindow *skinned = m_main->skinEngine().SkinnedWindowOf(window);
        // A window the skin engine has not skinned is passed over.
        if (!skinned)
            continue;
        // Objects with empty text are left as they are, which keeps value displays untouched.
        for (const auto &object : skinned->objects())
            if (!object->text().isEmpty())
                object->setText(m_texts->LookUpText(section, object->name(), object->text()));
    }
}

// Widens each menu-bar title to fit its text and packs the titles left to right. A title's width
// only grows; it never shrinks below the form's width.
void ConverterApp::fitCaptions()
{
    // Captions in other languages are longer than the English the form was drawn for: the
    // menu bar's titles each take the width of their word, one after another.
    MainWindow &w = *m_main;
    const auto widthOf = [&w](const QString &text, int pixelSize, bool bold) {
        QFont font = w.font();
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        return QFontMetrics(font).horizontalAdvance(text);
    };
    // The packing works only on a skinned main window; without one the titles keep their places.
    if (skin::SkinnedWindow *skinned = w.skinned()) {
        // -1 means no title has been placed yet. The first title found keeps its own left edge and
        // every later one follows it.
        int left = -1;
        // (The DVD edition's DVD menu follows Help.)
        for (const char *name : {"file", "settings", "purchase", "register", "help", "dvdfile"}) {
            skin::SkinObject *o = skinned->FindObject(QString::fromLatin1(name));
            // An absent title, such as dvdfile in the file edition, is skipped and the next one
            // packs against the last one placed.
            if (!o)
                continue;
            QRect r = o->rect();
            const skin::ObjectDef &def = o->definition();
            // For example, a 40-pixel-wide title whose bold text measures 50 pixels becomes 66
            // wide, allowing 16 pixels of padding.
            r.setWidth(std::max(r.width(), widthOf(o->text(), def.fontSize, def.bold) + 16));
            if (left >= 0)
                r.moveLeft(left);
            o->setRect(r);
            // QRect's right is left plus width minus one. A title at 10 that is 66 wide ends at
            // 75, so the next title starts at 78.
            left = r.right() + 3;
        }
    }
}

// Adds a Language submenu to the tools menu, with Automatic first and then each installed
// language. The choices form an exclusive checkable group.
void ConverterApp::buildLanguageMenu()
{
    QMenu *tools = m_main->menu(QStringLiteral("zm_pop_tools"));
    // A skin without the tools menu gets no language menu.
    if (!tools)
        return;
    QMenu *menu = tools->addMenu(m_texts->LookUpText(
        QStringLiteral("Tools"), QStringLiteral("Language"), QStringLiteral("&Language(L)")));
    menu->setObjectName(QStringLiteral("languageMenu"));
    auto *group = new QActionGroup(menu);
    const QString saved = languages::savedChoice(m_configFolder);
    QList<languages::Language> choices{
        {QStringLiteral("auto"),
         m_texts->LookUpText(QStringLiteral("Tools"), QStringLiteral("Automatic"),
                             QStringLiteral("Automatic (the desktop's language)"))}};
    choices += languages::available(m_programFolder);
    for (const languages::Language &language : choices) {
        QAction *action = menu->addAction(language.name);
        action->setObjectName(QStringLiteral("language_") + language.code);
        action->setCheckable(true);
        // Only the saved choice is checked. If the saved code matches no entry, no entry shows as
        // checked.
        action->setChecked(language.code == saved);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, m_main.get(), [this, code = language.code] {
            // Picking the language already saved does nothing, not even the notice.
            if (code == languages::savedChoice(m_configFolder))
                return;
            // A failed save reports the folder and leaves the current choice in place.
            if (!languages::saveChoice(m_configFolder, code)) {
                m_boxes.error(QStringLiteral("The language cannot be saved in \"%1\".")
                                  .arg(m_configFolder));
                return;
            }
            // Said in the language chosen.
            QStringList codes;
            for (const languages::Language &known : languages::available(m_programFolder))
                codes << known.code;
            // The new code is resolved the same way FormCreate resolves it, so "auto" follows the
            // desktop's languages.
            const QString next =
                languages::choose(code, QLocale::system().uiLanguages(), codes);
            // A temporary set of strings in the chosen language, used only so the notice below
            // reads in that language. The running interface keeps its current strings.
            const InterfaceStrings texts(InterfaceStrings::Context{
                .programFolder = m_programFolder,
                .edition = m_edition,
                .skin = *m_main,
                .boxes = m_boxes,
                .converting = {},
                .language = next == QLatin1String("en") ? QString() : next});
            m_boxes.information(texts.LookUpText(
                QStringLiteral("Main"), QStringLiteral("Language next start"),
                QStringLiteral("The new language is used from the next start of the program.")));
        });
    }
}

// Runs the same start-up sequence a first showing would, without showing the window.
void ConverterApp::startWithoutWindow()
{
    m_firstShow.FormShow(!m_edition.exeFileName().isEmpty());
}

// Selects profile number, as clicking its button would. Returns false, changing nothing, when the
// catalogue has no such profile.
bool ConverterApp::chooseProfile(int number)
{
    if (!catalogue::isProfile(number))
        return false;
    // The picker's highlight is set before selecting, so the picker shows the button of the
    // profile it now holds.
    m_picker.highlightedButton = number;
    m_selector->selectProfile(number);
    return true;
}

// Lists the start-up steps by name in the order they run. The skin must be loaded before the
// layout is applied and before picker pictures load, and the program name must be stored before
// the edition-dependent layout step reads it.
void ConverterApp::buildFirstShowSequence()
{
    MainWindow &w = *m_main;
    // Reasons reported by the sequence are shown in an error box.
    m_firstShow.onError = [this](const QString &why) { m_boxes.error(why); };
    m_firstShow.setSteps({
        {QStringLiteral("ApplyCaptions"),
         [this] { applyCaptions(*m_texts, m_format, *m_main, captionedWindows()); }},
        {QStringLiteral("LoadSkinAndBindObjects"),
         [this, &w] {
             // The trimming window is passed along, so the skin engine can bind its objects too.
             const QString why = w.LoadSkinAndBindObjects(
                 m_programFolder + QStringLiteral("/skn.skn"), m_dvdcutter.get());
             // An empty reason means the skin loaded. Any other text stops start-up through
             // StartupError.
             if (!why.isEmpty())
                 throw StartupError(QStringLiteral("The skin cannot be loaded: ") + why);
             // Runs right after loading, so later steps see translated skin texts.
             translateSkinTexts();
         }},
        {QStringLiteral("HideProfilePanels"), [this] { m_profilePicker->HideProfilePanels(); }},
        {QStringLiteral("StoreExeFileName"),
         [this] { m_edition.setExeFileName(exeFileNameFromArgv0(m_argv0)); }},
        {QStringLiteral("ApplySkinLayout"),
         [this] {
             // Captions are fitted only after the layout has placed the titles, and accessible
             // names depend on the edition.
             applySkinLayout();
             fitCaptions();
             applyAccessibleNames(*m_texts, *m_main, m_edition.isFileEdition());
         }},
        {QStringLiteral("LoadPickerPictures"),
         [this] {
             // Then the focus order is set, once every picker control exists.
             m_main->pickerPanels().applyCaptions(*m_texts);
             m_profilePicker->loadAllButtonPictures();
             m_profilePicker->loadCategoryPictures();
             m_main->orderFocus();
         }},
        {QStringLiteral("LoadSettings"), [this] { m_settings->LoadSettings(); }},
        {QStringLiteral("HideJobList"), [&w] { w.jobListView()->setVisible(false); }},
        {QStringLiteral("FocusAddDvd"),
         [&w] {
             if (QAbstractButton *b = w.button(QStringLiteral("bt_dvdopen")))
                 b->setFocus();
         }},
        {QStringLiteral("ClearPreviewFlag"), [] {}},
        {QStringLiteral("UpdateCommandStates"), [this] { updateCommandStates(); }},
        {QStringLiteral("HidePlayBar"),
         [&w] { w.SetObjectVisible(QStringLiteral("play_bar"), false); }},
        {QStringLiteral("ResetBars"),
         [&w] {
             w.SetBarFraction(QStringLiteral("convertpos"), 0, QStringLiteral("convert"), 9999);
             w.SetBarFraction(QStringLiteral("playpos"), 0, QStringLiteral("Play"), 10000);
             w.SetBarFraction(QStringLiteral("cutplaypos"), 0, QStringLiteral("CutPlay"), 9999);
         }},
        {QStringLiteral("HideConvertInfo"),
         [&w] { w.SetObjectVisible(QStringLiteral("convertinfo"), false); }},
        {QStringLiteral("StartupDone"), [this] { m_startupDone = true; }},
    });
}

// Every window whose captions ApplyCaptions sets. All six exist by the end of the constructor,
// before any start-up step runs.
std::vector<QWidget *> ConverterApp::captionedWindows() const
{
    return {m_main.get(), m_dir.get(), m_about.get(), m_set.get(), m_info.get(), m_dvdcutter.get()};
}

// Defines each command once by id in m_commands. The skin, the menus, the shortcuts, the icon
// click and the tray then run them through the same table, so enabled states apply everywhere.
void ConverterApp::connectCommands()
{
    MainWindow &w = *m_main;
    // Wraps the C string id into the QString key that m_commands stores.
    const auto def = [this](const char *id, std::function<void()> action) {
        m_commands.define(QString::fromLatin1(id), std::move(action));
    };
    // The job list. The file edition has no DVD commands: its Add DVD and Add IFO
    // controls add files and folders, as the File menu's items say.
    def("addDvd", [this] {
        // The same command id does different things in each edition, so every control bound to it
        // follows the edition.
        if (m_edition.isFileEdition())
            m_importer->addFiles();
        else
            m_discovery->addDvd();
    });
    def("addIfo", [this] {
        if (m_edition.isFileEdition())
            m_importer->addFolder();
        else
            m_discovery->addIfo();
    });
    def("addFiles", [this] { m_importer->addFiles(); });
    def("addFolder", [this] { m_importer->addFolder(); });
    // Removing and clearing go through the session, like starting and stopping do.
    def("remove", [this] { m_session->removeRows(); });
    def("clear", [this] { m_session->clearRows(); });
    def("rename", [&w] { w.jobListView()->Rename1Click(); });
    def("properties", [this] { m_properties->Properties1Click(); });
    def("checkAll", [this] { m_views->checkAll(true); });
    def("uncheckAll", [this] { m_views->checkAll(false); });
    def("checkAllInView", [this] { m_views->checkAll(true, true); });
    def("uncheckAllInView", [this] { m_views->checkAll(false, true); });
    def("switchView", [this] { m_views->switchView(); });
    // The run.
    def("start", [this] { m_session->startConversion(); });
    def("stop", [this] { m_session->stopConversion(); });
    def("pause", [this] { m_encoder->togglePause(); });
    // The dialog runs OK, Cancel and the size check itself.
    def("settings", [this] { m_set->open(); });
    // The two merge buttons are swapped so that exactly one of them shows the current setting.
    def("mergeOff", [this, &w] {
        m_queueSettings.mergeOn = false;
        w.SetObjectVisible(QStringLiteral("bt_mergeyse"), false);
        w.SetObjectVisible(QStringLiteral("bt_mergeno"), true);
    });
    def("mergeOn", [this, &w] {
        m_queueSettings.mergeOn = true;
        w.SetObjectVisible(QStringLiteral("bt_mergeyse"), true);
        w.SetObjectVisible(QStringLiteral("bt_mergeno"), false);
    });
    def("browse", [this] {
        // The chosen folder is handed to the session. Cancelling the dialog presumably never calls
        // the lambda, and no state changes here.
        m_fileDialogs.chooseFolder(m_texts->LoadInterfaceString(37), [this](const QString &folder) {
            m_session->chooseOutputFolder(folder);
        });
    });
    def("openOutput", [this, &w] {
        // Resolves the output field's text against the home folder into an absolute path. mkpath
        // also succeeds when the folder already exists, so opening never fails for an uncreated
        // folder.
        const QString folder = ConversionSession::absoluteOutputFolder(w.text(), QDir::homePath());
        QDir().mkpath(folder);
        m_shell.openFolder(folder);
    });
    def("profiles", [this] { m_profilePicker->openPicker(); });
    def("closePicker", [this] { m_profilePicker->HideProfilePanels(); });
    // The preview, the stills and the trimming window.
    PreviewPlayback &playback = *m_playback;
    // playback and trimmer are references to the owned objects. The lambdas stay valid as long as
    // those objects live, which the destructor ends only after this table's users.
    SegmentTrimmer &trimmer = *m_trimmer;
    def("play", [&playback] { playback.play(); });
    def("stopPreview", [&playback] { playback.stopPreview(); });
    def("pausePreview", [&playback] { playback.togglePause(); });
    def("togglePreview", [&playback] { playback.togglePreview(); });
    def("stepBack", [&playback] { playback.stepBack(); });
    def("stepForward", [&playback] { playback.stepForward(); });
    def("saveStill", [this] { m_playback->saveSnapshot(m_main->text()); });
    def("cut", [&trimmer] { trimmer.bt_cutClick(); });
    def("trimPlay", [&trimmer] { trimmer.trimPlay(); });
    def("trimStop", [&playback] { playback.stopPreview(); });
    def("trimPause", [&playback] { playback.togglePause(); });
    def("markBegin", [&trimmer] { trimmer.markBegin(); });
    def("markEnd", [&trimmer] { trimmer.markEnd(); });
    def("trimBack", [&trimmer] { trimmer.back(); });
    def("trimForward", [&trimmer] { trimmer.forward(); });
    // The preview is stopped before the trimming window closes, so it is not left playing into a
    // hidden panel.
    def("closeTrimmer", [this] {
        m_playback->stopPreview();
        m_dvdcutter->reject();
    });
    // The program.
    def("background", [this] { runBackground(); });
    def("about", [this] { showAbout(); });
    def("help", [this] { openHelp(true); });
    def("helpDocument", [this] { openHelp(false); });
    def("exit", [&w] { w.close(); });
    def("quitNow", [this] { quitNow(); });
    def("restore", [this] { m_background->restore(); });
    // Gives each menu-bar title a "menu:<name>" command. For example, "menu:file" runs
    // Skin1Click("file"). The temporary std::string lives until def has copied it into a QString.
    for (const char *menu : {"file", "settings", "purchase", "register", "help"})
        def((std::string("menu:") + menu).c_str(),
            [this, menu] { m_skinCommands->Skin1Click(QString::fromLatin1(menu)); });

    // The skin's buttons and the menu actions are bound to the commands here, after every id
    // exists.
    commandbinding::bind(m_commands, w, *m_skinCommands);
    // Clicking the icon opens the profile picker, like the profiles command.
    w.onIconClick = m_commands.runner(QStringLiteral("profiles"));
    // The tray icon's menu holds the menu bar's own items, so it runs their commands
    // and shows their states.
    auto *tray = new QMenu(&w);
    tray->setObjectName(QStringLiteral("trayMenu"));
    // The tray menu's own Show item, which restores the window from background mode.
    QAction *show = tray->addAction(m_texts->LookUpText(QStringLiteral("Caption"),
                                                        QStringLiteral("ShowWindow"),
                                                        QStringLiteral("Show the Window")));
    show->setObjectName(QStringLiteral("trayShow"));
    QObject::connect(show, &QAction::triggered, show, m_commands.runner(QStringLiteral("restore")));
    tray->addSeparator();
    // The tray adds the main window's own QAction objects. Their caption, including the pause
    // caption, and their enabled state are shared, not copied.
    for (const char *name : {"Pause1", "Stop2"})
        if (QAction *item = w.action(QString::fromLatin1(name)))
            tray->addAction(item);
    tray->addSeparator();
    if (QAction *item = w.action(QStringLiteral("Exit2")))
        tray->addAction(item);
    m_background->setTrayMenu(tray);
    // Files dropped on the window go to the importer in the file edition and to DVD discovery in
    // the DVD edition. openPaths routes command-line paths the same way.
    w.onPathsDropped = [this](const QStringList &paths) {
        if (m_edition.isFileEdition())
            m_importer->addDroppedPaths(paths);
        else
            m_discovery->addDroppedPaths(paths);
    };
    // The skin's mouse events are wired last, once every command they run exists.
    connectSkin();
}

// Gathers the run and list state and lets CommandStateTable decide what is enabled. The result is
// shown on every bound control.
void ConverterApp::updateCommandStates()
{
    CommandStateTable::Inputs in;
    in.hasRows = !m_jobs.isEmpty();
    in.anySelected = m_jobs.anySelected();
    in.previewPlaying = previewPlaying();
    // Both checks are guarded because the states can be asked before the session or importer
    // exists.
    in.converting = m_session && m_session->converting();
    // Stopping and importing count as settling, so commands can be held back until they end.
    in.settling = (m_session && m_session->stopping()) || (m_importer && m_importer->importing());
    m_commands.setStates(CommandStateTable::compute(in));
    commandbinding::showStates(m_commands, *m_main);
}

// Places the controls from the layout file and then applies the edition. A missing file only
// informs the user, while a layout that cannot be applied stops start-up.
void ConverterApp::applySkinLayout()
{
    if (!m_layout->exists()) {
        // The controls keep the form's places; every reader gets its defaults.
        m_boxes.information(m_texts->LookUpText(
            QStringLiteral("MessageDlg"),
            QStringLiteral("The program file cannot be found, please install again."),
            QStringLiteral("The program file cannot be found, please install again.")));
        // Without a layout file the edition is not applied either, and the controls stay as the
        // form drew them.
        return;
    }
    const std::optional<SkinLayout::Plan> plan = m_layout->plan(m_edition, *m_texts);
    // A layout that gives no plan leaves everything as it is, without any message.
    if (!plan)
        return;
    // Stored before the layout is applied, because the picker reads it through its leftMoveInt
    // callback.
    m_leftMoveInt = plan->leftMoveInt;
    const QString why = m_main->ApplySkinLayout(*plan);
    if (!why.isEmpty())
        throw StartupError(why);
    // Runs only after a successful layout, so it works on the controls' final places.
    applyEdition();
}

// Shows the controls of the current edition and hides those of the other. In the file edition it
// reskins the two add buttons as Add Files and Add Folder and hides the chapter button.
void ConverterApp::applyEdition()
{
    MainWindow &w = *m_main;
    const bool files = m_edition.isFileEdition();
    if (files) {
        // The pictures of the file commands, where the skin has them.
        const auto relabel = [this, &w](const char *name, const char *pictures,
                                        const QString &label, const QString &hint) {
            // Each button loads three pictures from the program's images folder. bt_addfiles gives
            // bt_addfiles.bmp, bt_addfileson.bmp and bt_addfilesD.bmp.
            if (skin::ImageButton *b = w.button(QString::fromLatin1(name))) {
                const QString base =
                    m_programFolder + QStringLiteral("/images/") + QString::fromLatin1(pictures);
                b->loadPictures(base + QStringLiteral(".bmp"), base + QStringLiteral("on.bmp"),
                                base + QStringLiteral("D.bmp"));
                b->setText(label);
                b->setToolTip(hint);
            }
        };
        relabel("bt_dvdopen", "bt_addfiles",
                m_texts->LookUpText(QStringLiteral("Main"), QStringLiteral("Add Files"),
                                    QStringLiteral("Add Files")),
                m_texts->LookUpText(QStringLiteral("File"), QStringLiteral("Add File"),
                                    QStringLiteral("Add Files")));
        relabel("bt_ifo", "bt_addfolder",
                m_texts->LookUpText(QStringLiteral("Main"), QStringLiteral("Add Folder"),
                                    QStringLiteral("Add Folder")),
                m_texts->LookUpText(QStringLiteral("File"), QStringLiteral("Add Folder"),
                                    QStringLiteral("Add Folder")));
        if (QAbstractButton *b = w.button(QStringLiteral("bt_chapte")))
            b->hide();
    }
    // Only DVD rows have streams to choose.
    for (const char *name : {"cb_audio", "cb_subtitle"})
        if (QWidget *combo = w.findChild<QWidget *>(QString::fromLatin1(name)))
            combo->setVisible(!files);
    // The stream labels follow the stream combo boxes.
    for (const char *name : {"audio", "subtitle"})
        w.SetObjectVisible(QString::fromLatin1(name), !files);
    // Each edition offers its own way into an empty list.
    for (const char *name : {"dvdopen", "ifoopen", "dvdfile"})
        w.SetObjectVisible(QString::fromLatin1(name), !files);
    for (const char *name : {"openfiles", "openfolder"})
        w.SetObjectVisible(QString::fromLatin1(name), files);
    // Only the DVD edition sets the empty list hint; the file edition keeps the skin's own text.
    if (!files) {
        if (skin::SkinnedWindow *skinned = w.skinned())
            if (skin::SkinObject *o = skinned->FindObject(QStringLiteral("emptyhint")))
                o->setText(m_texts->LookUpText(
                    QStringLiteral("Main"), QStringLiteral("DVD hint"),
                    QStringLiteral("Add a DVD disc, a VIDEO_TS folder or IFO files.")));
    }
}

// Routes the skin engine's clicks, moves and presses to the skin commands and the hover handlers.
// It also hooks the status texts shown when the pointer enters and leaves the image buttons.
void ConverterApp::connectSkin()
{
    MainWindow &w = *m_main;
    skin::SkinEngine &engine = w.skinEngine();
    // A click on any skin object runs the skin command named after that object.
    QObject::connect(&engine, &skin::SkinEngine::OnClick, &w, [this](skin::SkinObject *source) {
        m_skinCommands->Skin1Click(source->name());
    });
    QObject::connect(
        &engine, &skin::SkinEngine::OnMouseMove, &w,
        [this](skin::SkinObject *source, int, int) { Skin1MouseMove(source->name()); });
    QObject::connect(&engine, &skin::SkinEngine::OnMouseDown, &w,
                     [this](skin::SkinObject *source, Qt::MouseButton button, int, int) {
                         Skin1MouseDown(source->name(), button);
                     });
    // Pressing any control closes open profile panels, as a press on a skin object does in
    // Skin1MouseDown.
    w.onControlMouseDown = [this] { m_profilePicker->HideProfilePanels(); };
    // Image buttons show their status texts themselves.
    for (const char *name : {"bt_dvdopen", "bt_ifo", "bt_remove", "bt_clear", "bt_chapte",
                             "bt_play", "bt_playstop", "bt_cut"})
        if (skin::ImageButton *b = w.button(QString::fromLatin1(name))) {
            const QString button = QString::fromLatin1(name);
            // The button's name is captured as a QString, so each handler knows its own button.
            QObject::connect(b, &skin::ImageButton::entered, b, [this, button] {
                // helpLine gives no string for some buttons in some editions; those show nothing
                // new when entered.
                if (const std::optional<int> n = helpLine(button, m_edition.isFileEdition()))
                    m_texts->LoadInterfaceString(*n);
            });
        }
    // Leaving a button puts back a fixed status string.
    for (const char *name : {"bt_dvdopen", "bt_ifo", "bt_remove", "bt_clear", "bt_set", "bt_chapte",
                             "bt_play", "bt_playstop", "bt_cut"})
        if (skin::ImageButton *b = w.button(QString::fromLatin1(name)))
            QObject::connect(b, &skin::ImageButton::left, b,
                             [this] { m_texts->LoadInterfaceString(25); });
}

// While no preview plays, moving over the skin hides the play panel. A status string is shown for
// objects that have one.
void ConverterApp::Skin1MouseMove(const QString &object)
{
    MainWindow &w = *m_main;
    if (!previewPlaying())
        w.SetObjectVisible(QStringLiteral("pl_play"), false);
    if (const std::optional<int> n = SkinCommands::hoverString(object))
        m_texts->LoadInterfaceString(*n);
}

// Any press closes the profile panels. While converting, a press on a seek bar does not start a
// drag.
void ConverterApp::Skin1MouseDown(const QString &object, Qt::MouseButton)
{
    m_profilePicker->HideProfilePanels();
    if (m_session->converting())
        return;
    // m_seekDragging is the same flag the playback holds by reference. The playback's seek
    // handlers see the drag begin here.
    if (object == QLatin1String("play_bar") || object == QLatin1String("cut_play_bar"))
        m_seekDragging = true;
}

// Skins the about window anew on every showing and writes the version into its aboutversion
// object, if the skin has one.
void ConverterApp::showAbout()
{
    // The about window's whole face is the skin's form, given on every showing.
    m_main->skinEngine().SkinWindowAs(m_about.get(), QStringLiteral("about"));
    if (skin::SkinnedWindow *face = m_main->skinEngine().SkinnedWindowOf(m_about.get()))
        if (skin::SkinObject *version = face->FindObject(QStringLiteral("aboutversion")))
            version->setText(QStringLiteral("Version ") + QCoreApplication::applicationVersion());
    m_about->open();
}

// With followLink the layout's help link is opened, falling back to the local help page. Without
// it the local page is always opened.
void ConverterApp::openHelp(bool followLink)
{
    const QString file = m_programFolder + QStringLiteral("/help/index.html");
    m_shell.openDocument(
        followLink ? m_layout->LayoutText(QStringLiteral("help"), QStringLiteral("link"), file)
                   : file);
}

void ConverterApp::runBackground()
{
    // The layout names the background mode; the literal is only the fallback.
    m_background->RunBackground1Click(m_layout->LayoutText(QStringLiteral("RunBackground"),
                                                           QStringLiteral("RunBackground"),
                                                           QStringLiteral("Marlo Software")));
}

// Exits the event loop at once. The destructor still stops a running row and waits for helpers.
void ConverterApp::quitNow()
{
    // At once, without the close query: the settings are not written. A running
    // row is still stopped the way Stop does it when the program object goes.
    m_quitting = true;
    // m_quitting makes the close query answer yes without asking the settings.
    QCoreApplication::exit(0);
}

// Builds the keyboard shortcuts from command runners and installs one event filter on the whole
// application.
void ConverterApp::buildShortcuts()
{
    Shortcuts::Actions a;
    // A runner runs its command whether or not it is enabled; the enabled check is left to the
    // command itself.
    const auto run = [this](const char *id) { return m_commands.runner(QString::fromLatin1(id)); };
    // Like their menu items, the add keys do nothing while the items are disabled.
    const auto whenEnabled = [this](const char *id) {
        // The add keys check the command's enabled state first, so while adding is disabled they
        // do nothing, like their menu items.
        return [this, id = QString::fromLatin1(id)] {
            if (m_commands.isEnabled(id))
                m_commands.run(id);
        };
    };
    a.help = run("helpDocument");
    a.openPicker = run("profiles");
    a.closePicker = run("closePicker");
    a.quitNow = run("quitNow");
    a.togglePreview = run("togglePreview");
    a.saveStill = run("saveStill");
    a.removeRows = run("remove");
    a.fileMenu = run("menu:file");
    a.editMenu = run("menu:settings");
    a.actionsMenu = run("menu:purchase");
    a.toolsMenu = run("menu:register");
    a.helpMenu = run("menu:help");
    a.addDvd = whenEnabled("addDvd");
    a.addIfo = whenEnabled("addIfo");
    a.properties = run("properties");
    a.background = run("background");
    a.clearRows = run("clear");
    a.rename = run("rename");
    a.checkAll = run("checkAll");
    a.uncheckAll = run("uncheckAll");
    a.startConversion = run("start");
    a.togglePause = run("pause");
    a.stopConversion = run("stop");
    a.formatSettings = run("settings");
    // Shortcuts act only after start-up is done and while the application is the active one.
    a.listening = [this] {
        return m_startupDone && QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    a.textFieldFocused = &ShortcutFilter::textFieldFocused;
    // The filter is told when the folder or settings dialog has focus, so the shortcuts can step
    // aside there.
    a.folderDialogActive = [this] { return m_dir && m_dir->isActiveWindow(); };
    a.settingsDialogActive = [this] { return m_set && m_set->isActiveWindow(); };
    a.converting = [this] { return m_session->converting(); };
    m_shortcuts = std::make_unique<Shortcuts>(std::move(a));
    m_shortcutFilter = std::make_unique<ShortcutFilter>(*m_shortcuts);
    // The filter sees every event of the application, not only those of the main window.
    QCoreApplication::instance()->installEventFilter(m_shortcutFilter.get());
}

// Guarded because lambdas built before the playback can ask whether a preview plays.
bool ConverterApp::previewPlaying() const
{
    return m_playback && m_playback->previewPlaying();
}

// Shows the main or trimming preview panel and returns the surface to draw on with its size. A
// missing panel gives an empty result, and without OpenGL the surface is null but the panel's size
// is still given.
PreviewPanel ConverterApp::showPreviewPanel(bool trimmer)
{
    QWidget *panel =
        trimmer ? m_dvdcutter->previewPanel() : m_main->control(QStringLiteral("pl_play"));
    if (!panel)
        return {};
    panel->show();
    panel->raise();
    // The picture is drawn with OpenGL into a surface covering the panel, on X11 and
    // Wayland alike; the surface stays for the next preview.
    if (!PreviewSurface::available())
        return PreviewPanel{nullptr, panel->width(), panel->height()};
    // Only a direct child counts, so the surface made on an earlier preview is found and reused,
    // not duplicated.
    auto *surface = panel->findChild<PreviewSurface *>(QString(), Qt::FindDirectChildrenOnly);
    if (!surface)
        surface = new PreviewSurface(panel);
    // The surface is fitted to the panel on every showing, so a panel that changed size is still
    // covered.
    surface->setGeometry(panel->rect());
    surface->show();
    return PreviewPanel{surface, panel->width(), panel->height()};
}

// Gives the trimming window its callbacks into the playback and trimmer, and connects the two seek
// bars to the playback.
void ConverterApp::connectPreview()
{
    MainWindow &w = *m_main;
    m_dvdcutter->previewInPanel = [this] { return m_playback->inPlay(); };
    m_dvdcutter->stopPreview = [this] { m_playback->stopPreview(); };
    m_dvdcutter->onShown = [this] {
        const SkinLayout &l = *m_layout;
        const auto at = [&l](const char *section, const char *height) {
            const QString s = QString::fromLatin1(section);
            // Each rectangle comes from one layout section, with 6 as the default for any value
            // the layout lacks. Keys are read exactly as written, including the lowercase height
            // of Cutlv.
            return QRect(l.LayoutInt(s, QStringLiteral("Left"), 6),
                         l.LayoutInt(s, QStringLiteral("Top"), 6),
                         l.LayoutInt(s, QStringLiteral("Width"), 6),
                         l.LayoutInt(s, QString::fromLatin1(height), 6));
        };
        m_dvdcutter->placeControls(at("Cutpl_play", "Height"), at("Cutlv", "height"));
        m_trimmer->windowShown(*m_dvdcutter);
        // The trimming window opens with its preview panel hidden until a preview shows it.
        m_dvdcutter->previewPanel()->hide();
    };
    m_dvdcutter->onClosing = [this] { m_trimmer->windowClosing(); };
    m_dvdcutter->onRowClick = [this] { m_trimmer->trimRowClick(); };
    // The seek bars: released, the preview seeks; dragged, the time follows.
    skin::SkinEngine &engine = w.skinEngine();
    const auto isSeekBar = [](const QString &name) {
        return name == QLatin1String("play_bar") || name == QLatin1String("cut_play_bar");
    };
    // A release on either seek bar seeks the preview to that bar's position. Presses elsewhere are
    // ignored.
    QObject::connect(&engine, &skin::SkinEngine::OnMouseUp, &w,
                     [this, isSeekBar](skin::SkinObject *source, Qt::MouseButton, int, int) {
                         if (isSeekBar(source->name()))
                             m_playback->onSeekRelease(source->name());
                     });
    QObject::connect(&engine, &skin::SkinEngine::OnScrollTrack, &w,
                     [this, isSeekBar](skin::SkinObject *source, int) {
                         if (isSeekBar(source->name()))
                             m_playback->onSeekDrag(source->name());
                     });
}

// Turns command-line arguments into absolute paths and adds them as a drop would.
void ConverterApp::openPaths(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        // Empty arguments are dropped.
        if (argument.isEmpty())
            continue;
        // Desktops pass paths, some pass file URLs.
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        // Relative paths are made absolute against the current directory, so clip.mkv becomes a
        // path inside it.
        paths << QFileInfo(path).absoluteFilePath();
    }
    // Nothing is added when no path remains or no drop handler is set.
    if (!paths.isEmpty() && m_main->onPathsDropped)
        m_main->onPathsDropped(paths);
}

// Offers to restore a job list left by a session that ended before closing its list, then runs
// then. Every way out, including the answer to the question, calls then once.
void ConverterApp::takeUpKeptQueue(std::function<void()> then)
{
    const auto settled = [then] {
        if (then)
            then();
    };
    // Without a state folder nothing is kept. A keeper that already exists means this has run
    // before, so it is not run twice.
    if (m_stateFolder.isEmpty() || m_keeper) {
        settled();
        return;
    }
    QString program = m_edition.exeFileName();
    // The check ignores case, so conv.EXE becomes conv.
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        program.chop(4);
    // The keeper records the running row only while converting and stores the DVD tables only in
    // the DVD edition.
    m_keeper = std::make_unique<QueueKeeper>(QueueKeeper::Context{
        .jobs = m_jobs,
        .stateFolder = m_stateFolder,
        .program = program,
        .runningRow = [this] { return m_session->converting() ? m_session->rowPointer() : -1; },
        .dvdTables =
            [this] { return m_edition.isFileEdition() ? QJsonObject() : m_dvd.toJson(); }});
    // start returns a snapshot only if a previous session left one; otherwise keeping starts
    // fresh.
    std::optional<QueueSnapshot> kept = m_keeper->start();
    if (!kept) {
        settled();
        return;
    }
    // Shared, so the snapshot outlives this function inside the answer lambda.
    auto left = std::make_shared<QueueSnapshot>(std::move(*kept));
    // One row gets its own wording. For example, 4 rows read "Restore its 4 rows?".
    const QString question =
        left->rows.size() == 1
            ? m_texts->LookUpText(QStringLiteral("MessageDlg"), QStringLiteral("RestoreOne"),
                                  QStringLiteral("The last session ended before its job list "
                                                 "was closed. Restore its row?"))
            : m_texts
                  ->LookUpText(QStringLiteral("MessageDlg"), QStringLiteral("Restore"),
                               QStringLiteral("The last session ended before its job list was "
                                              "closed. Restore its %1 rows?"))
                  .arg(left->rows.size());
    // A list that already has rows, such as from opened paths, is never mixed with the kept one.
    // The kept list is discarded without asking.
    if (!m_jobs.isEmpty()) {
        m_keeper->discard();
        settled();
        return;
    }
    m_boxes.question(question, [this, left, settled](bool yes) {
        // The list may have filled meanwhile: the kept one is not mixed into it.
        if (!yes || !m_jobs.isEmpty()) {
            m_keeper->discard();
            settled();
            return;
        }
        // The DVD tables are restored before the rows, so the rows' indexes line up with their
        // tables.
        if (!m_edition.isFileEdition())
            m_dvd.fromJson(left->dvd);
        // Rows come back with the session's finish text and the ready text, so their status reads
        // the same as in a fresh list.
        left->restoreInto(m_jobs, m_session->finishText(),
                          readyText(*m_texts));
        m_main->jobListView()->setVisible(true);
        // The first row is selected and clicked, so its length, streams and command states show at
        // once.
        m_jobs.selectOnly(0);
        m_views->rowClicked();
        updateCommandStates();
        // Saves at once, so the kept file describes the restored list and not the old session's.
        m_keeper->saveNow();
        settled();
    });
}
