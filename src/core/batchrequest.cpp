/*
 * Reads the command line for conversion without a window. wanted scans for --batch, --help or -h
 * before any "--" to decide whether to parse at all. parse walks the arguments once and fills a
 * BatchRequest, stopping at the first bad option and leaving its error text. Arguments that do not
 * start with "-", a lone "-", and everything after "--" become paths in the order given. helpText
 * fills the program name into the usage text.
 */
#include "core/batchrequest.h"

namespace
{

// "--name" or "--name=value".
bool isOption(const QString &argument, const char *name)
{
    // The prefix test includes the "=", so "--profiles" is not taken for "--profile".
    return argument == QLatin1String(name) ||
           argument.startsWith(QLatin1String(name) + QLatin1Char('='));
}

// The value of the option at i: after its "=", else the next argument (i moves past it).
QString valueOf(const QStringList &arguments, qsizetype &i)
{
    // Precondition: i indexes an argument that isOption matched.
    const QString &argument = arguments[i];
    // section from field 1 onward keeps everything after the first "=", so "--output=a=b" gives
    // "a=b".
    if (argument.contains(QLatin1Char('=')))
        return argument.section(QLatin1Char('='), 1);
    // Without a next argument the value is empty, and both callers reject that. For example,
    // "--profile 3" yields "3" and moves i onto it, so the loop's ++i continues after the 3.
    return i + 1 < arguments.size() ? arguments[++i] : QString();
}

} // namespace

bool BatchRequest::wanted(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // After "--" every argument is a path, so a later "--batch" is a file name and asks for
        // nothing.
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--batch") || argument == QLatin1String("--help") ||
            argument == QLatin1String("-h"))
            return true;
    }
    return false;
}

BatchRequest BatchRequest::parse(const QStringList &arguments)
{
    BatchRequest r;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // A lone "-" is kept as a path; only a leading "-" on a longer argument marks an option.
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            r.paths << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            // The "--" itself is consumed and never added to the paths.
            optionsEnded = true;
        } else if (a == QLatin1String("--batch")) {
            r.batch = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.help = true;
        } else if (isOption(a, "--profile")) {
            const QString value = valueOf(arguments, i);
            bool ok = false;
            const int n = value.toInt(&ok);
            // toInt must read the whole text and give at least 1, so "0", "-2", "3x" and an empty
            // value all fail.
            if (!ok || n < 1) {
                r.error = QStringLiteral("--profile needs a profile number (as in the picker), "
                                         "not \"%1\"")
                              .arg(value);
                // Returns at once: later arguments stay unread, and the request carries only the
                // error.
                return r;
            }
            r.profile = n;
        } else if (isOption(a, "--output")) {
            const QString value = valueOf(arguments, i);
            if (value.isEmpty()) {
                r.error = QStringLiteral("--output needs a folder");
                return r;
            }
            r.output = value;
        } else {
            // Single-dash options other than -h, such as "-x", end up here as well.
            r.error = QStringLiteral("unknown option \"%1\" (--help lists them)").arg(a);
            return r;
        }
    }
    // Help wins: "--batch --help" with no paths is no error.
    if (r.batch && !r.help && r.paths.isEmpty())
        r.error = QStringLiteral("--batch needs files or folders to convert");
    return r;
}

QString BatchRequest::helpText(const QString &programName)
{
    // %1 appears twice, and arg replaces both occurrences with the program name.
    return QStringLiteral(
               "Usage: %1 [FILE|FOLDER...]\n"
               "       %1 --batch [--profile N] [--output DIR] FILE|FOLDER...\n"
               "\n"
               "Without --batch the window opens with the files given.\n"
               "\n"
               "--batch converts without any window and without a display: every file, every\n"
               "media file of a folder (the DVD edition: the titles of a disc folder, device or\n"
               "image), one after another, with the profile's remembered settings.\n"
               "  --profile N   the profile numbered N in the picker (default: the last chosen)\n"
               "  --output DIR  the folder for the outputs (default: the usual output folder);\n"
               "                made when it is missing\n"
               "  -h, --help    this text\n"
               "\n"
               "It prints a line for each file as it goes (the progress too, on a terminal),\n"
               "names every file it could not read or convert with the reason, and converts the\n"
               "rest. Ctrl+C stops the file being converted, leaving what was written of it\n"
               "playable, as Stop does in the window. Existing files are never replaced: an\n"
               "output whose name is taken gets a number.\n"
               "\n"
               "Exit status: 0 when every file was converted; 1 when any could not be read or\n"
               "converted; 2 for a wrong command line; 130 when stopped with Ctrl+C.\n")
        .arg(programName);
}
