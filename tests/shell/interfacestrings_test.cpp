/*
 * Checks how InterfaceStrings finds the texts the program shows. Named texts come from lug.ini by
 * section and key, with a default. Numbered texts come from language.info, and some of them also
 * go to the skin's status line. A translation under languages/<code> is laid over the English
 * files. Fixture tests build the object over an empty temporary folder and write files only
 * afterwards, so lookups see files written after construction. Other tests read the shipped data
 * folder to check each translation against the English template, and check how the language code
 * is chosen and stored.
 */
#include "shell/interfacestrings.h"

#include "core/edition.h"
#include "core/formatsettings.h"
#include "shell/captions.h"
#include "shell/languages.h"
#include "platform/inifile.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Each test gets a fresh temporary folder as the program folder. The skin and box fakes record
// status texts and message-box calls so checks can inspect them.
struct StringsFixture : ::testing::Test {
    QTemporaryDir dir;
    Edition edition;
    FakeSkin skin;
    RecordingBoxes boxes;
    // Read through the converting callback on each lookup, so a test can flip it partway and
    // change what numbered lookups do.
    bool converting = false;
    std::unique_ptr<InterfaceStrings> strings;

    void SetUp() override
    {
        // Set before construction. The status text expected for number 25 ends in "Convert.",
        // which matches this name.
        edition.setExeFileName(QStringLiteral("Convert.exe"));
        strings = std::make_unique<InterfaceStrings>(
            InterfaceStrings::Context{.programFolder = dir.path(),
                                      .edition = edition,
                                      .skin = skin,
                                      .boxes = boxes,
                                      .converting = [this] { return converting; }});
    }

    // The ASSERT here only leaves this void helper, not the calling test, so a failed open still
    // lets the test run on and fail later.
    void write(const char *name, const QByteArray &data)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
};

} // namespace

TEST_F(StringsFixture, LookUpTextFallsBackToEnglish)
{
    // No lug.ini exists yet, so the default comes back unchanged.
    EXPECT_EQ(strings->LookUpText("File", "Add File", "&Add File(A)"),
              QStringLiteral("&Add File(A)"));
    write("lug.ini", "[lv]\nColumns3=Dauer\n[Caption]\nStop=Angehalten\n");
    EXPECT_EQ(strings->LookUpText("lv", "Columns3", "Time"), QStringLiteral("Dauer"));
    // Section and key match without regard to case: "caption"/"stop" finds Stop under [Caption].
    EXPECT_EQ(strings->LookUpText("caption", "stop", "Stop"), QStringLiteral("Angehalten"));
    // A key that is absent from a file that does exist still yields the default.
    EXPECT_EQ(strings->LookUpText("lv", "Columns4", "Output Size"), QStringLiteral("Output Size"));
}

TEST_F(StringsFixture, NumberedStringsAndTheStatusLine)
{
    QByteArray lines;
    for (int n = 1; n <= 37; ++n)
        lines += QStringLiteral("line %1\r\n").arg(n).toLatin1();
    write("language.info", lines);

    EXPECT_EQ(strings->LoadInterfaceString(3), QStringLiteral("line 3"));
    EXPECT_EQ(skin.status.last(), QStringLiteral("line 3"));
    // Text 25 comes back plain, but the status line gets it with the executable-derived suffix.
    EXPECT_EQ(strings->LoadInterfaceString(25), QStringLiteral("line 25"));
    EXPECT_EQ(skin.status.last(), QStringLiteral("line 25 Convert."));
    EXPECT_EQ(strings->LoadInterfaceString(29), QStringLiteral("line 29"));
    EXPECT_EQ(skin.status.size(), 2); // message texts leave the status line alone
    // A number past the last of the 37 lines returns empty.
    EXPECT_TRUE(strings->LoadInterfaceString(40).isEmpty());

    converting = true;
    // While converting, text 10 returns empty. Text 26 is still returned, but the unchanged count
    // shows that neither touched the status line.
    EXPECT_TRUE(strings->LoadInterfaceString(10).isEmpty());
    EXPECT_EQ(strings->LoadInterfaceString(26), QStringLiteral("line 26"));
    EXPECT_EQ(skin.status.size(), 2);
}

TEST_F(StringsFixture, MissingNumberedFileIsReported)
{
    // Without language.info the lookup returns empty and raises exactly one error box, which names
    // the file.
    EXPECT_TRUE(strings->LoadInterfaceString(27).isEmpty());
    ASSERT_EQ(boxes.calls.size(), 1);
    EXPECT_TRUE(boxes.calls[0].startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(boxes.calls[0].contains(QStringLiteral("language.info")));
}

TEST_F(StringsFixture, ShippedFilesFillEveryRoleAndKey)
{
    // Replaces the fixture's instance with one that reads the shipped data folder, named by the
    // MARLO_DATA_DIR macro.
    strings = std::make_unique<InterfaceStrings>(
        InterfaceStrings::Context{.programFolder = QStringLiteral(MARLO_DATA_DIR),
                                  .edition = edition,
                                  .skin = skin,
                                  .boxes = boxes,
                                  .converting = [] { return false; }});
    for (int n = 1; n <= 37; ++n) {
        // These three numbers may be blank in the shipped file.
        if (n == 31 || n == 35 || n == 36)
            continue;
        EXPECT_FALSE(strings->LoadInterfaceString(n).trimmed().isEmpty()) << n;
    }
    // Every caption of the start-up pass is in the template, so translators see them all.
    IniFile lug(QStringLiteral(MARLO_DATA_DIR) + QStringLiteral("/lug.ini"));
    // The "\x01" default works as a sentinel: getting it back means the key is absent, while a key
    // that is present but empty still passes.
    for (const CaptionEntry &e : captions::table())
        EXPECT_NE(lug.readString(e.section, e.key, QStringLiteral("\x01")), QStringLiteral("\x01"))
            << e.section << "/" << e.key;
    // The list items and an idle row's status are known by their first keys; the English
    // they show is spelt right and says what a person expects.
    const struct {
        // key is the entry's name under [Add]; shown is the English value it must hold.
        const char *key, *shown;
    } items[] = {{"No Video", "No Video"},
                 {"The Original Video Quliay", "The Original Video Quality"},
                 {"The Original Audio Quliay", "The Original Audio Quality"},
                 {"The original width and height", "The original width and height"},
                 {"Status", "Ready"}};
    for (const auto &item : items)
        EXPECT_EQ(lug.readString("Add", item.key, ""), QString::fromLatin1(item.shown));
    EXPECT_EQ(lug.readString("Caption", "Failed", ""), QStringLiteral("Failed"));
}

TEST_F(StringsFixture, ListCaptionsComeFromTheStringTables)
{
    // Only one item in each of two sections is translated, so every other item keeps its built-in
    // caption.
    write("lug.ini", "[Video Quality]\nNormal=Mittel\n[channel]\nStereo=Zweikanal\n");
    FormatSettings format;
    captions::applyListCaptions(*strings, format);
    EXPECT_EQ(format.cb_videobitrate.items().at(2), QStringLiteral("Mittel"));
    // The audio list does not draw on [Video Quality], so its third item stays "Normal".
    EXPECT_EQ(format.cb_audiobitrate.items().at(2), QStringLiteral("Normal"));
    // Mono keeps its leading blank as given.
    EXPECT_EQ(format.cb_channel.items(), (QStringList{" Mono", "Zweikanal"}));
    // Applying the captions also leaves the second channel item selected.
    EXPECT_EQ(format.cb_channel.selected(), 1);
    EXPECT_EQ(format.finishItems.size(), 3);
}

// A translation's texts come first; what it lacks is the English file's, then the built-in
// default. A code that names no shipped folder (or tries to leave the folder) is English.
TEST_F(StringsFixture, ATranslationComesFirstAndEnglishFillsItsGaps)
{
    write("lug.ini", "[lv]\nColumns3=Time\nColumns4=Output Size\n");
    write("language.info", "One\nTwo\nThree\n");
    QDir(dir.path()).mkpath(QStringLiteral("languages/de"));
    write("languages/de/lug.ini", "[lv]\nColumns3=Dauer\n");
    write("languages/de/language.info", "Eins\n\n");
    // Builds instances that differ only in the language code asked for.
    const auto make = [&](const QString &language) {
        return std::make_unique<InterfaceStrings>(
            InterfaceStrings::Context{.programFolder = dir.path(),
                                      .edition = edition,
                                      .skin = skin,
                                      .boxes = boxes,
                                      .converting = [] { return false; },
                                      .language = language});
    };
    auto german = make(QStringLiteral("de"));
    EXPECT_EQ(german->language(), QStringLiteral("de"));
    EXPECT_EQ(german->LookUpText("lv", "Columns3", "x"), QStringLiteral("Dauer"));
    EXPECT_EQ(german->LookUpText("lv", "Columns4", "x"), QStringLiteral("Output Size"));
    EXPECT_EQ(german->LookUpText("lv", "Columns9", "Built in"), QStringLiteral("Built in"));
    EXPECT_EQ(german->LoadInterfaceString(1), QStringLiteral("Eins"));
    EXPECT_EQ(german->LoadInterfaceString(2), QStringLiteral("Two")); // empty in German
    EXPECT_EQ(german->LoadInterfaceString(3), QStringLiteral("Three"));
    // Empty, unknown and folder-escaping codes all end with no language set and English text.
    for (const char *code : {"", "xx", "..", "de/../..", "../languages/de"}) {
        auto other = make(QString::fromLatin1(code));
        EXPECT_TRUE(other->language().isEmpty()) << code;
        EXPECT_EQ(other->LookUpText("lv", "Columns3", "x"), QStringLiteral("Time")) << code;
    }
}

TEST(Languages, TheDesktopsLanguageUnlessOneWasChosen)
{
    const QStringList codes{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"),
                            QStringLiteral("fr")};
    const struct {
        const char *saved;
        QStringList desktop;
        const char *chosen;
    } cases[] = {
        {"auto", {QStringLiteral("de-DE"), QStringLiteral("en-US")}, "de"},
        {"auto", {QStringLiteral("fr_CA")}, "fr"},
        {"auto", {QStringLiteral("it-IT"), QStringLiteral("es-ES")}, "es"},
        {"auto", {QStringLiteral("en-GB"), QStringLiteral("de")}, "en"},
        {"auto", {QStringLiteral("it-IT")}, "en"},
        {"auto", {}, "en"},
        {"", {QStringLiteral("de")}, "de"},
        {"fr", {QStringLiteral("de-DE")}, "fr"},
        {"en", {QStringLiteral("de-DE")}, "en"},
        {"xx", {QStringLiteral("de-DE")}, "en"},
    };
    // A saved "auto" or empty choice takes the first desktop locale whose language part is listed
    // ("fr" from "fr_CA"), skipping "it". With none it takes "en". A listed saved code beats the
    // desktop, and an unlisted one gives "en".
    for (const auto &c : cases)
        EXPECT_EQ(languages::choose(QString::fromLatin1(c.saved), c.desktop, codes),
                  QString::fromLatin1(c.chosen))
            << c.saved << " " << c.desktop.join(QLatin1Char(',')).toStdString();

    QTemporaryDir config;
    // A fresh config folder with nothing saved reads as "auto".
    EXPECT_EQ(languages::savedChoice(config.path()), QStringLiteral("auto"));
    ASSERT_TRUE(languages::saveChoice(config.path(), QStringLiteral("es")));
    EXPECT_EQ(languages::savedChoice(config.path()), QStringLiteral("es"));
}

// Every shipped translation has every key of the English template and a line for every
// numbered text, and keeps each menu item's shortcut mark.
TEST(Languages, ShippedTranslationsAreComplete)
{
    const QString data = QStringLiteral(MARLO_DATA_DIR);
    const QList<languages::Language> shipped = languages::available(data);
    QStringList codes;
    for (const languages::Language &l : shipped)
        codes << l.code;
    // English comes first, then the other languages in this order.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("en"), QStringLiteral("de"),
                                  QStringLiteral("es"), QStringLiteral("fr")}));
    const IniFile english(data + QStringLiteral("/lug.ini"));
    // Entries are "section/key" strings, split at the first slash below.
    const QStringList entries = english.entries();
    ASSERT_GT(entries.size(), 100);
    const auto lines = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // Splits on LF only; the comparison below trims each line, so a trailing CR does not
        // matter.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    };
    const QStringList englishLines = lines(data + QStringLiteral("/language.info"));
    for (const languages::Language &l : shipped) {
        if (l.code == QLatin1String("en"))
            continue;
        SCOPED_TRACE(l.code.toStdString());
        const QString folder = data + QStringLiteral("/languages/") + l.code;
        const IniFile translated(folder + QStringLiteral("/lug.ini"));
        // Same keys, in the same order, as the English template.
        EXPECT_EQ(translated.entries(), entries);
        for (const QString &entry : entries) {
            const QString section = entry.section(QLatin1Char('/'), 0, 0);
            const QString key = entry.section(QLatin1Char('/'), 1);
            const QString theirs = translated.readString(section, key, QString());
            EXPECT_FALSE(theirs.isEmpty()) << entry.toStdString();
            EXPECT_EQ(theirs.count(QLatin1Char('&')),
                      english.readString(section, key, QString()).count(QLatin1Char('&')))
                << entry.toStdString();
        }
        const QStringList info = lines(folder + QStringLiteral("/language.info"));
        // Same line count, with blank lines exactly where English has them, so each numbered text
        // keeps its number.
        ASSERT_EQ(info.size(), englishLines.size());
        for (qsizetype i = 0; i < info.size(); ++i)
            EXPECT_EQ(info[i].trimmed().isEmpty(), englishLines[i].trimmed().isEmpty())
                << "line " << i + 1;
    }
}
