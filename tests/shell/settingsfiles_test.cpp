/*
 * Checks SettingsFiles. It names its files after the executable, fills the shared queue, profile,
 * picker, output-field and skin state from the settings file or defaults, and writes that state
 * back in closeQuery. The fixture's start() rebuilds SettingsFiles over the same state objects and
 * loads at once. Calling it after closeQuery therefore acts as a restart that reads what was just
 * written.
 */
#include "shell/settingsfiles.h"

#include "core/edition.h"
#include "core/formatsettings.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"
#include "profiles/pickerstate.h"
#include "profiles/rememberedchoices.h"
#include "support/fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SettingsFileNames, FollowTheExecutableName)
{
    const struct {
        const char *exe;
        const char *settings;
    } cases[] = {
        {"Convert.exe", "Convert.ini"},
        {"my.video.exe", "my.ini"},
        {"marlo-video-converter", "marlo-video-converter.ini"},
        {"marlo-dvd-converter", "marlo-dvd-converter.ini"},
        {"my.video", "my.ini"},
        {"CONVERT.EXE", "CONVERT.ini"},
    };
    for (const auto &c : cases) {
        // Keeps what precedes the first dot: "my.video.exe" and "my.video" both give "my.ini"; a
        // name without a dot just gets ".ini".
        EXPECT_EQ(SettingsFiles::settingsFileName(QString::fromLatin1(c.exe)),
                  QString::fromLatin1(c.settings))
            << c.exe;
        // The choices file is the settings name with "pro " in front.
        EXPECT_EQ(SettingsFiles::choicesFileName(QString::fromLatin1(c.exe)),
                  QStringLiteral("pro ") + QString::fromLatin1(c.settings));
    }
}

namespace
{

struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    Edition edition;
    ProfileState profile;
    PickerState picker;
    QueueSettings queue;
    FakeOutputField field;
    FormatSettings format;
    // Declared after edition and format, so both exist when it is built from them.
    RememberedChoices remembered{edition, format};
    FakeSkin skin;
    std::vector<int> selected;
    std::unique_ptr<SettingsFiles> settings;

    void SetUp() override { start(QStringLiteral("marlo-video-converter")); }

    void start(const QString &exe)
    {
        edition.setExeFileName(exe);
        selected.clear();
        settings = std::make_unique<SettingsFiles>(SettingsFiles::Context{
            .edition = edition,
            .configFolder = dir.path(),
            .profile = profile,
            .picker = picker,
            .queue = queue,
            .outputField = field,
            .remembered = remembered,
            .skin = skin,
            .selectProfile =
                [this](int n) {
                    // Records each selection and makes it the active profile.
                    selected.push_back(n);
                    profile.activeProfile = n;
                },
            .defaultOutputFolder = [] { return QStringLiteral("/home/me/Videos/My Video/"); }});
        // Runs on every start(), so each restart reads whatever an earlier closeQuery wrote to the
        // same folder.
        settings->LoadSettings();
    }

    QString settingsText(const QString &name) const
    {
        QFile f(dir.filePath(name));
        // A missing file reads as empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(SettingsFixture, DefaultsWithoutAFile)
{
    EXPECT_EQ(queue.outputFolder, QStringLiteral("/home/me/Videos/My Video/"));
    EXPECT_EQ(field.value, queue.outputFolder);
    EXPECT_EQ(profile.currentCategory, 1);
    // With no file, profile 1 is selected exactly once.
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(queue.finishAction, 0);
    EXPECT_FALSE(queue.mergeOn);
    EXPECT_TRUE(picker.videoPageFirst);
    EXPECT_TRUE(picker.audioPageFirst);
    // Merge off shows the "no" button and hides the other.
    EXPECT_FALSE(skin.visible.value(QStringLiteral("bt_mergeyse")));
    EXPECT_TRUE(skin.visible.value(QStringLiteral("bt_mergeno")));

    start(QStringLiteral("Marlo iPod Converter"));
    // Under this executable name the default profile is 27.
    EXPECT_EQ(selected, std::vector<int>{27});
}

TEST_F(SettingsFixture, CloseWritesAllItsKeysAndTheyComeBack)
{
    queue.mergeOn = true;
    queue.evenLoudness = true;
    queue.outputFolder = QStringLiteral("/tmp/out dir/ünï/");
    profile.activeProfile = 102;
    profile.currentCategory = 3;
    queue.finishAction = 2;
    picker.videoPageFirst = false;
    EXPECT_TRUE(settings->closeQuery());
    const QString text = settingsText(QStringLiteral("marlo-video-converter.ini"));
    // Booleans are written as 1 or 0. audio=1 is the untouched default, which is written as well.
    for (const char *key : {"Bjoin=1", "path=/tmp/out dir/ünï/", "selcetsubindex=102",
                            "selcetindex=3", "FinishSelcet=2", "EvenLoudness=1", "video=0",
                            "audio=1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(key))) << key;

    // Resets the state, so the values checked next can only come from the file.
    queue = QueueSettings{};
    picker = PickerState{};
    start(QStringLiteral("marlo-video-converter"));
    EXPECT_TRUE(queue.mergeOn);
    EXPECT_EQ(field.value, QStringLiteral("/tmp/out dir/ünï/"));
    EXPECT_EQ(selected, std::vector<int>{102});
    EXPECT_EQ(profile.currentCategory, 3);
    EXPECT_EQ(queue.finishAction, 2);
    EXPECT_TRUE(queue.evenLoudness);
    EXPECT_FALSE(picker.videoPageFirst);
    EXPECT_TRUE(skin.visible.value(QStringLiteral("bt_mergeyse")));
}

TEST_F(SettingsFixture, EachExecutableNameKeepsItsOwnSettings)
{
    queue.finishAction = 1;
    settings->closeQuery();
    start(QStringLiteral("marlo-dvd-converter"));
    // Another executable name reads its own file, which does not exist, so the value falls back to
    // its default while the first file stays.
    EXPECT_EQ(queue.finishAction, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("marlo-video-converter.ini"))));
}

TEST_F(SettingsFixture, BadValuesReadAsDefaults)
{
    QFile f(dir.filePath(QStringLiteral("marlo-video-converter.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A non-number, an unknown profile, an empty value and a word where 1 or 0 belongs.
    f.write("[profiles]\nselcetindex=abc\nselcetsubindex=999\nFinishSelcet=\n[Bjoin]\nBjoin=yes\n");
    f.close();
    start(QStringLiteral("marlo-video-converter"));
    EXPECT_EQ(profile.currentCategory, 1);
    EXPECT_EQ(selected, std::vector<int>{1}); // no profile 999: the edition's default
    EXPECT_EQ(queue.finishAction, 0);
    // "yes" does not count as on.
    EXPECT_FALSE(queue.mergeOn);
}
