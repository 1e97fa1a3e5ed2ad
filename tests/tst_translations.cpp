// The language catalogues: every text the code looks up is in every catalogue, the catalogues
// are complete and compile into ":/qm/<Language>", and they say what the product says.

#include "support/BuiltProgram.h"
#include "support/TestMain.h"
#include "support/Wine.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Each name serves as the .ts file name, the compiled resource name under ":/qm/", a test row name
// and the key into catalogues_, so it must match them letter for letter. English is the reference
// the others are compared with. direction_data() writes its rows by hand, so a language added here
// needs a row there too.
const QStringList Languages = {QStringLiteral("English"), QStringLiteral("Farsi"), QStringLiteral("Arabic"),
                               QStringLiteral("Kurdi")};

// One message element of a catalogue, with the name of its enclosing context copied in. Context,
// source and comment together identify it; see Key().
struct Message {
    QString context;
    QString source;
    QString comment; // disambiguation
    QString translation;
    // An empty type means the translation is finished, which is why catalogues() reports any other
    // value.
    QString type; // "", "unfinished", "vanished", "obsolete"
    // Set by numerus="yes": the entry has one text per plural form, and a lookup has to pass a
    // count.
    bool numerus = false;
};

// Reads a Qt Linguist catalogue.
bool ReadTs(const QString& path, QVector<Message>* messages, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // A flat pass over the start tags. It relies on the order of the format: the context's name
    // comes before its messages, and source and comment come before translation, because reaching
    // translation is what stores the message.
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starts from a blank message, so that one without a comment element does not inherit
            // the disambiguation of the message before it.
            message = Message();
            message.context = context;
            // The attribute sits on the message element, so it is read here and kept until the
            // translation branch needs it.
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // A plural entry holds its texts in child elements, and readElementText() raises an
            // error when it meets a child element, so these are read one by one. Their texts are
            // joined without a separator: forms "%1 file" and "%1 files" become "%1 file%1 files".
            // Checks on the parsed text therefore see the joined string, while counted() looks at
            // single forms.
            if (message.numerus) {
                // The first plural form stands for all of them here.
                while (xml.readNextStartElement())
                    message.translation += xml.readElementText();
            } else {
                message.translation = xml.readElementText();
            }
            messages->append(message);
        }
    }
    // atEnd() is also true after a parse error, so leaving the loop does not prove that the file
    // was read to its end. On failure the list may already hold the messages read before the
    // error.
    if (xml.hasError()) {
        *error = path + QStringLiteral(": ") + xml.errorString();
        return false;
    }
    return true;
}

// Builds both the identity used to compare catalogues and the label shown in failures, for example
// "Win / Reset APP", with the disambiguation added in brackets when there is one. Without that
// addition, two entries differing only in their comment would be reported as duplicates.
QString Key(const Message& m)
{
    return m.context + QStringLiteral(" / ") + m.source +
           (m.comment.isEmpty() ? QString() : " (" + m.comment + ")");
}

// Collects the distinct markers made of a percent sign and one digit. Being a set, it ignores
// order and repetition, so a translation may move or repeat a marker. "Pass mark: %1% correct"
// gives just "%1", as its second percent sign has no digit after it. The count marker %n is not
// matched.
QSet<QString> Placeholders(const QString& text)
{
    QSet<QString> found;
    const QRegularExpression marker(QStringLiteral("%\\d"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// One Arabic-script letter is enough. Digits and punctuation do not count, so a text made only of
// those is treated as not being in Arabic script.
bool HasArabicScript(const QString& text)
{
    for (QChar c : text)
        if (c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    return false;
}

} // namespace

// The tests look at the catalogues from two sides. initTestCase() parses the .ts files of the
// source tree once, and catalogues(), filled() and spelling() check those entries. The other tests
// load the compiled ":/qm/" resources through QTranslator, as only these show what a lookup
// returns. codeKeys() joins the code to the compiled side. QtTest calls a slot ending in _data
// first and then runs the test once for each row.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void codeKeys();
    void catalogues_data();
    void catalogues();
    void direction_data();
    void direction();
    void samples_data();
    void samples();
    void filled();
    void spelling_data();
    void spelling();
    void counted_data();
    void counted();
    void installed();

private:
    // Parsed entries by language name, filled in initTestCase() and only read afterwards. value()
    // returns an empty list for an unknown name, and a loop over that would pass without checking
    // anything, so catalogues() first requires the list to be non-empty.
    QHash<QString, QVector<Message>> catalogues_;
};

// QtTest runs this before the other tests and skips them if it fails, so a catalogue that cannot
// be read stops the run here with the path and the parser's message.
void TestTranslations::initTestCase()
{
    for (const QString& language : Languages) {
        QString error;
        QVector<Message> messages;
        const QString path =
            BuiltProgram::SourceDir() + QStringLiteral("/resources/translations/") + language + ".ts";
        QVERIFY2(ReadTs(path, &messages, &error), qPrintable(error));
        catalogues_.insert(language, messages);
    }
}

// Runs lupdate over the code and looks every text it finds up in every compiled catalogue, so a
// tr() added anywhere without a wording fails here with its context and key.
void TestTranslations::codeKeys()
{
    VARNIO_SKIP_WITHOUT_HOST_TOOL("lupdate");
    // The search path is tried first. The fixed Qt 5 directory is a fallback for systems that keep
    // the tool outside the search path.
    QString lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
    if (lupdate.isEmpty())
        lupdate =
            QStandardPaths::findExecutable(QStringLiteral("lupdate"), {QStringLiteral("/usr/lib/qt5/bin")});
    QVERIFY2(!lupdate.isEmpty(), "lupdate (Qt 5 tools) is needed");

    // lupdate merges into a .ts file that already exists. A fresh directory makes sure the result
    // holds only what the code contains now; it is deleted together with dir.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ts = dir.filePath(QStringLiteral("code.ts"));
    QStringList arguments;
    // Only texts below these folders are checked, so a new top-level source folder has to be added
    // here. Folders that do not exist are left out of the arguments.
    for (const char* folder : {"app", "player", "course", "library", "platform"}) {
        const QString path = BuiltProgram::SourceDir() + QLatin1Char('/') + QLatin1String(folder);
        if (QFileInfo::exists(path))
            arguments << path;
    }
    // The include path lets lupdate see the class declarations, so it names contexts as the
    // compiler does.
    arguments << QStringLiteral("-I") << BuiltProgram::SourceDir() << QStringLiteral("-locations")
              << QStringLiteral("none") << QStringLiteral("-no-obsolete") << QStringLiteral("-silent")
              << QStringLiteral("-ts") << ts;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(lupdate, arguments);
    // False after two minutes, and also when the tool could not be started. The exit code means
    // something only once this has passed.
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);

    QVector<Message> code;
    QString error;
    QVERIFY2(ReadTs(ts, &code, &error), qPrintable(error));
    // Guards against a scan that found next to nothing: with an empty list the loops below would
    // report no missing text and the test would pass.
    QVERIFY2(code.size() > 20, "lupdate found hardly any texts");

    QStringList missing;
    for (const QString& language : Languages) {
        // The translator is loaded but not installed, so each lookup asks this one catalogue and
        // no other can answer in its place.
        QTranslator translator;
        QVERIFY2(translator.load(QStringLiteral(":/qm/") + language), qPrintable(language));
        for (const Message& m : qAsConst(code)) {
            // A missing entry gives an empty string here, not the source text. Plural entries are
            // asked with a count of 1 and the others with -1, which means no count. The temporary
            // UTF-8 buffers live until the end of the whole call, so the pointers stay valid while
            // it runs.
            const QString found = translator.translate(
                m.context.toUtf8(), m.source.toUtf8(),
                m.comment.isEmpty() ? nullptr : m.comment.toUtf8().constData(), m.numerus ? 1 : -1);
            if (found.isEmpty())
                missing << language + QStringLiteral(": ") + Key(m);
        }
    }
    // Gaps are gathered over the whole language list before failing, so one run names them
    // together.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\n  ") + missing.join(QStringLiteral("\n  "))));
}

void TestTranslations::catalogues_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : Languages)
        QTest::newRow(qPrintable(language)) << language;
}

// Each catalogue is finished, keeps the placeholders of its keys, and holds the same keys as
// the English one.
void TestTranslations::catalogues()
{
    QFETCH(QString, language);
    const QVector<Message>& messages = catalogues_.value(language);
    QVERIFY(!messages.isEmpty());

    // Filled as the loop goes, so that a repeated key is noticed before it is inserted. The set
    // comparison further down could not show it, since a set holds a key once.
    QSet<QString> keys;
    QStringList problems;
    for (const Message& m : messages) {
        if (!m.type.isEmpty())
            problems << Key(m) + QStringLiteral(": ") + m.type;
        if (m.translation.trimmed().isEmpty())
            problems << Key(m) + QStringLiteral(": empty");
        if (Placeholders(m.source) != Placeholders(m.translation))
            problems << Key(m) + QStringLiteral(": placeholders differ");
        if (keys.contains(Key(m)))
            problems << Key(m) + QStringLiteral(": twice");
        keys << Key(m);
    }
    // The two differences cover both directions: a key the language lacks, and one that English
    // does not have. For the English row both are empty.
    QSet<QString> english;
    for (const Message& m : catalogues_.value(QStringLiteral("English")))
        english << Key(m);
    for (const QString& key : english - keys)
        problems << key + QStringLiteral(": only in English");
    for (const QString& key : keys - english)
        problems << key + QStringLiteral(": not in English");
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("\n  ") + problems.join(QStringLiteral("\n  "))));
}

void TestTranslations::direction_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("direction");
    QTest::newRow("English") << "English"
                             << "ltr";
    QTest::newRow("Farsi") << "Farsi"
                           << "rtl";
    QTest::newRow("Arabic") << "Arabic"
                            << "rtl";
    QTest::newRow("Kurdi") << "Kurdi"
                           << "rtl";
}

// "direction" is an entry whose translation is the layout code "ltr" or "rtl" and not a text to
// show. filled() leaves it out for that reason, as "rtl" in the Farsi catalogue would otherwise
// count as the wrong script.
void TestTranslations::direction()
{
    QFETCH(QString, language);
    QFETCH(QString, direction);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCOMPARE(translator.translate("QObject", "direction"), direction);
}

// The key column is the exact source text of the code, not the wording shown: "Reset APP" is the
// key for "Reset the Program". Keys must be copied character by character, since a lookup with any
// difference finds nothing. Markers stay unfilled in the expected texts.
void TestTranslations::samples_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The product's own English wording, spelling included.
    QTest::newRow("Win reset") << "English"
                               << "Win"
                               << "Reset APP"
                               << "Reset the Program";
    QTest::newRow("Win exam") << "English"
                              << "Win"
                              << "Exam Active."
                              << "The exam is not over.";
    QTest::newRow("WDialog") << "English"
                             << "WDialog"
                             << "Close"
                             << "Close";
    QTest::newRow("WFoot") << "English"
                           << "WFoot"
                           << "Open Sidebar"
                           << "Open Sidebar";
    QTest::newRow("WMain") << "English"
                           << "WMain"
                           << "Toggle Sidebar"
                           << "Toggle Sidebar";
    QTest::newRow("MExam") << "English"
                           << "MExam"
                           << "Start Exam"
                           << "Start exam";
    // The second percent sign is literal text: filled with 70, this reads "Pass mark: 70%
    // correct".
    QTest::newRow("MExam mark") << "English"
                                << "MExam"
                                << "Exam Mark %1"
                                << "Pass mark: %1% correct";
    QTest::newRow("Farsi MExam result") << "Farsi"
                                        << "MExam"
                                        << "Exam Passed %1 %2."
                                        << "پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.";
    QTest::newRow("MError install") << "English"
                                    << "MError"
                                    << "App UpReq."
                                    << "This version of the app is no longer supported, please download and "
                                       "install the new version.";
    QTest::newRow("MError audio") << "English"
                                  << "MError"
                                  << "App Aduio %1."
                                  << "Error %1 in playing audio.";
    QTest::newRow("MError support") << "English"
                                    << "MError"
                                    << "Support"
                                    << "Package Support";
    QTest::newRow("MLoad") << "English"
                           << "MLoad"
                           << "Network Help"
                           << "Network Help";
    QTest::newRow("WCourse") << "English"
                             << "WCourse"
                             << "Support Page"
                             << "Package Support Page";
    QTest::newRow("SDownloads") << "English"
                                << "SDownloads"
                                << "Downloads Help"
                                << "Download Help";
    QTest::newRow("WDownload") << "English"
                               << "WDownload"
                               << "Delete"
                               << "Download Delete";
    QTest::newRow("WDownload open") << "English"
                                    << "WDownload"
                                    << "File Open %1."
                                    << "Error %1 occurred while opening the file.";
    QTest::newRow("SSettings") << "English"
                               << "SSettings"
                               << "Device"
                               << "Output";
    QTest::newRow("Downloader") << "English"
                                << "Downloader"
                                << "DL Failed %1 %2."
                                << "Downloading from %1 failed: %2.";
    // The same keys in the right-to-left catalogues.
    QTest::newRow("Farsi WSPane") << "Farsi"
                                  << "WSPane"
                                  << "Search"
                                  << "جستجو";
    QTest::newRow("Farsi MExam") << "Farsi"
                                 << "MExam"
                                 << "End Exam"
                                 << "پایان آزمون";
    QTest::newRow("Farsi Win") << "Farsi"
                               << "Win"
                               << "Understand"
                               << "متوجه شدم";
    QTest::newRow("Arabic SSettings") << "Arabic"
                                      << "SSettings"
                                      << "Language"
                                      << "اللغة";
    QTest::newRow("Arabic WHead") << "Arabic"
                                  << "WHead"
                                  << "Full Screen"
                                  << "ملء الشاشة";
    QTest::newRow("Arabic MError") << "Arabic"
                                   << "MError"
                                   << "Retry"
                                   << "إعادة المحاولة";
    QTest::newRow("Kurdi SCourses") << "Kurdi"
                                    << "SCourses"
                                    << "Settings"
                                    << "ڕێکخستنەکان";
    QTest::newRow("Kurdi WPane") << "Kurdi"
                                 << "WPane"
                                 << "Back to Courses"
                                 << "گەڕانەوە بۆ خولەکان";
    QTest::newRow("Kurdi QObject") << "Kurdi"
                                   << "QObject"
                                   << "Close APP"
                                   << "داخستنی بەرنامە";
}

// Compares the raw catalogue text, before any argument is filled in. As the translator is asked
// directly, a key without an entry yields an empty string and fails, where
// QCoreApplication::translate() would hand back the key.
void TestTranslations::samples()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCOMPARE(translator.translate(context.toUtf8(), key.toUtf8()), text);
}

// The right-to-left catalogues are really translated, the rich-text ones are rich text, and
// klfont can draw every character of every catalogue.
void TestTranslations::filled()
{
    // The font has to be registered before it is asked for by family name. Otherwise Qt would
    // substitute another font, and the metrics would describe that one. A negative id means that
    // loading failed.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf")) >= 0);
    QFont font(QStringLiteral("klfont"));
    const QFontMetricsF metrics(font);
    QStringList problems;
    for (const QString& language : Languages) {
        const bool english = language == QLatin1String("English");
        for (const Message& m : catalogues_.value(language)) {
            if (m.source == QLatin1String("direction"))
                continue;
            // One comparison covers both cases. An English text with an Arabic-script letter gives
            // true == true, and a Farsi, Arabic or Kurdi text without one gives false == false;
            // both are reported.
            if (HasArabicScript(m.translation) == english)
                problems << language + QStringLiteral(": ") + Key(m) + QStringLiteral(": wrong script");
            // These two texts must carry markup, so they have to be recognised by Qt's own
            // rich-text guess and also contain a bold tag.
            if (m.source == QLatin1String("Downloads Empty.") ||
                m.source == QLatin1String("Downloads Off.")) {
                if (!Qt::mightBeRichText(m.translation) || !m.translation.contains(QLatin1String("<b>")))
                    problems << language + QStringLiteral(": ") + Key(m) + QStringLiteral(": not rich text");
            }
            for (QChar c : m.translation) {
                // Format characters such as the zero-width non-joiner, common in Farsi, and spaces
                // need no glyph of their own. Others are looked up one UTF-16 unit at a time and
                // reported in hex without padding, for example U+6a9. Plural forms are joined in
                // the parsed text, so each of them is covered.
                if (c.category() != QChar::Other_Format && !c.isSpace() && !metrics.inFont(c))
                    problems << language + QStringLiteral(": ") + Key(m) + QStringLiteral(": U+") +
                                    QString::number(c.unicode(), 16) + QStringLiteral(" not in klfont");
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("\n  ") + problems.join(QStringLiteral("\n  "))));
}

void TestTranslations::spelling_data()
{
    QTest::addColumn<QString>("wrong");
    // The words are matched as plain substrings. The space after "instal " keeps "install " from
    // matching, and "Error%1" catches a missing space while "Error %1" passes.
    for (const char* word : {"occured", "accured", "openning", "instal ", "Slidebar", "Error%1"})
        QTest::newRow(word) << QString::fromLatin1(word);
}

// The English texts are spelt right (the keys may keep their own spelling).
void TestTranslations::spelling()
{
    QFETCH(QString, wrong);
    QStringList found;
    // Only the translation is searched; the key appears in the report just to locate the entry.
    // Ignoring case also catches a misspelt word at the start of a sentence.
    for (const Message& m : catalogues_.value(QStringLiteral("English")))
        if (m.translation.contains(wrong, Qt::CaseInsensitive))
            found << Key(m) + QStringLiteral(": ") + m.translation;
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// The count chooses the plural form and is filled in by the lookup, while %1 is left for the name,
// given as "X" by the test. The two keys differ in "File?" and "Files?" and belong to different
// contexts.
void TestTranslations::counted_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("one file of an item")
        << "WMedia"
        << "Delete %1 File?" << 1 << "Are you sure you want to delete 1 file of X?";
    QTest::newRow("two files of an item")
        << "WMedia"
        << "Delete %1 File?" << 2 << "Are you sure you want to delete 2 files of X?";
    QTest::newRow("one file of a course")
        << "WCourse"
        << "Delete %1 Files?" << 1 << "Are you sure you want to delete 1 file of X?";
    QTest::newRow("files of a course")
        << "WCourse"
        << "Delete %1 Files?" << 7 << "Are you sure you want to delete 7 files of X?";
}

// Questions about a number of files say "1 file" and "2 files", in every catalogue a form for
// each count.
void TestTranslations::counted()
{
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(int, count);
    QFETCH(QString, text);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/English")));
    // The static translate() below asks installed translators only, so loading alone would not be
    // enough.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // As the program asks: the application fills in the count.
    const QString shown = QCoreApplication::translate(context.toUtf8(), key.toUtf8(), nullptr, count);
    // Removed before the comparison, because QCOMPARE leaves the function at once when it fails.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown.arg(QStringLiteral("X")), text);
    for (const QString& language : Languages) {
        QTranslator other;
        QVERIFY(other.load(QStringLiteral(":/qm/") + language));
        // Arabic has six plural forms, and these counts reach each of them: 0, 1, 2, 3 for few, 11
        // for many and 100 for the rest. A missing form comes back empty, lacks the %1 and fails
        // with a label such as "Arabic 11". QTranslator does not fill in the count itself, so only
        // the marker for the name is checked.
        for (int n : {0, 1, 2, 3, 11, 100}) {
            const QString form = other.translate(context.toUtf8(), key.toUtf8(), nullptr, n);
            QVERIFY2(form.contains(QLatin1String("%1")),
                     qPrintable(language + QLatin1Char(' ') + QString::number(n)));
        }
    }
}

// Installed the way start-up does it, tr() in a widget's context and the arguments filled after
// translation give the finished message.
void TestTranslations::installed()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/English")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Each arg() fills the lowest-numbered marker left, so "C:" goes to %1 and 120 to %2 wherever
    // they stand. The English wording names the size first and the drive last, the reverse of the
    // key, which works because the markers are numbered.
    QCOMPARE(QCoreApplication::translate("MError", "File Space %1 < %2.").arg(QStringLiteral("C:")).arg(120),
             QStringLiteral("Free up at least 120 MB of space on drive C:."));
    // The first hyphen of "20--3" belongs to the text and the second is the minus sign of -3.
    QCOMPARE(QCoreApplication::translate("MError", "Unknown Error %1-%2.").arg(20).arg(-3),
             QStringLiteral("Unknown error 20--3 occurred."));
    // A text without an entry comes back as it is.
    QCOMPARE(QCoreApplication::translate("SSettings", "Reset DB"), QStringLiteral("Reset DB"));
    // The installed list belongs to the application, so the translator is taken out before this
    // local object goes away.
    QCoreApplication::removeTranslator(&translator);
}

VARNIO_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
