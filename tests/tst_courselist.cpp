// The course list: loading from the database, filtering, the row actions and the welcome page.
#include "app/Config.h"
#include "app/CourseStore.h"
#include "app/Shell.h"
#include "app/WDialog.h"
#include "course/BButton.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "library/WCourse.h"
#include "support/Dialogs.h"
#include "support/Menus.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The tests fill the courses table and check what the course list makes of it. AddCourse() stores
// a row under ids from Bytes(), twelve bytes that are zero up to the last one, and init() empties
// the table before each test. Rows must be stored before SCourses::Load() runs, or before a WSide
// is built, since that is when they are read. Rows() and Names() then give back the WCourse
// widgets in list order, and later tests work on those through clicks or direct calls.
QByteArray Bytes(int n)
{
    return QByteArray(11, '\0') + char(n);
}

// Stores course n under lid Bytes(n) and cid Bytes(100 + n), so 100 + n has to stay below 256 for
// the ids to remain distinct. A higher last places the course nearer the top.
void AddCourse(int n, const QString& info, const QString& path, int last)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(Bytes(n));
    query.addBindValue(Bytes(100 + n));
    query.addBindValue(info);
    query.addBindValue(path);
    query.addBindValue(last);
    // In a helper QVERIFY marks the test as failed but returns from the helper alone, so the
    // calling test goes on.
    QVERIFY(query.exec());
}

QString Info(const QString& name, const QString& desc = QString())
{
    QJsonObject info{{QStringLiteral("name"), name}};
    // A null description leaves the key out, while an empty one would be stored as an empty text.
    if (!desc.isNull())
        info.insert(QStringLiteral("desc"), desc);
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

// The widgets come in the order they were added to the list, which the tests take as the list
// order. longLibrary() also checks it against their places on screen.
QList<WCourse*> Rows(SCourses& pane)
{
    return pane.List()->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly);
}

// A filtered row stays a child of the list and is merely hidden, so visibleOnly tells the two
// apart. It works on a pane that is not shown as well. WCourse::name is the title in lower case,
// hence the lower-case expectations.
QStringList Names(SCourses& pane, bool visibleOnly = false)
{
    QStringList names;
    const auto rows = Rows(pane);
    for (WCourse* row : rows) {
        if (!visibleOnly || !row->isHidden())
            names << row->name;
    }
    return names;
}

// The course row a widget belongs to.
WCourse* Ancestor(QWidget* widget)
{
    // Climbs until a row is found or the parents run out; in the latter case the cast of null
    // gives null.
    while (widget && !qobject_cast<WCourse*>(widget))
        widget = widget->parentWidget();
    return qobject_cast<WCourse*>(widget);
}

// Opening a file does not create its folder, so the folder must exist beforehand.
void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestCourseList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(storage_.OpenDatabase());
        // The titles are expected with U+200E, the left-to-right mark, in front, so the direction
        // is set before any row is made.
        Config::Get().ltr = true;
        // urls() relies on this language: the base address has to end in "/en".
        Shell::SetHelpBase(QStringLiteral("English"));
    }
    // Runs before each test function and also before each data row, so the tests can use the same
    // ids again.
    void init() { QSqlQuery(QStringLiteral("DELETE FROM courses")); }

    void emptyLibrary()
    {
        SCourses pane(nullptr);
        // Load() reports whether there is anything to list. With no course the pane hides itself,
        // which leaves room for the welcome page.
        QVERIFY(!pane.Load());
        QVERIFY(pane.isHidden());
    }

    // Both courses start with the same last use, so the stamps set below alone decide the order.
    void order()
    {
        AddCourse(1, Info(QStringLiteral("First")), QString(), 0);
        AddCourse(2, Info(QStringLiteral("Second")), QString(), 0);
        SCourses pane(nullptr);
        // Opening a course stamps its last use.
        const auto open = [](int n, int stamp) {
            QSqlQuery query;
            query.prepare(QStringLiteral("UPDATE courses SET last = ? WHERE lid = ?"));
            query.addBindValue(stamp);
            query.addBindValue(Bytes(n));
            QVERIFY(query.exec());
        };
        open(1, 100);
        open(2, 200);
        QVERIFY(pane.Load());
        QVERIFY(!pane.isHidden());
        QVERIFY(pane.isEnabled());
        QCOMPARE(Names(pane), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
        open(1, 300);
        // The second load on the same pane has to replace the rows; if it added to them, four
        // names would come back.
        QVERIFY(pane.Load());
        QCOMPARE(Names(pane), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    // A title that looks like markup shows as written, in the row and in its tool tip.
    void titleIsText()
    {
        AddCourse(1, Info(QStringLiteral("<div> and <span>")), QString(), 0);
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        // value(0) gives null for an empty list instead of stopping the program, and the next line
        // turns that into a plain failure.
        WCourse* row = Rows(pane).value(0);
        QVERIFY(row);
        QCOMPARE(row->nameLabel->textFormat(), Qt::PlainText);
        QCOMPARE(row->nameLabel->text(), QChar(0x200E) + QStringLiteral("<div> and <span>"));
        // A tool tip has no plain text setting: Qt guesses from the content. The title must
        // therefore be escaped, which makes the tip HTML, and rendering it below has to give back
        // the title as typed.
        QVERIFY(Qt::mightBeRichText(row->nameLabel->toolTip()));
        QTextDocument tip;
        tip.setHtml(row->nameLabel->toolTip());
        QCOMPARE(tip.toPlainText(), QStringLiteral("<div> and <span>"));
    }

    void rowContent()
    {
        AddCourse(1, Info(QStringLiteral("Abc Course")), QString(), 0);
        // Info that cannot be parsed must not drop the course: it still gets a row, with an empty
        // name and both ids intact.
        AddCourse(2, QStringLiteral("not json"), QString(), 0);
        {
            // Courses added by code store their info as bytes.
            QSqlQuery query;
            // The last use of -1 sorts this course below the two at 0, which the takeLast()
            // further down depends on.
            query.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, last) VALUES (?, ?, ?, -1)"));
            query.addBindValue(Bytes(3));
            query.addBindValue(Bytes(103));
            query.addBindValue(Info(QStringLiteral("Bytes"), QStringLiteral("Stored")).toUtf8());
            QVERIFY(query.exec());
        }
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        auto rows = Rows(pane);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.takeLast()->desc, QStringLiteral("stored"));
        // The other two share the same last use, so their order is not assumed; the empty name
        // tells which is which.
        WCourse* named = rows[0]->name.isEmpty() ? rows[1] : rows[0];
        WCourse* broken = rows[0]->name.isEmpty() ? rows[0] : rows[1];
        QCOMPARE(named->objectName(), QStringLiteral("course"));
        // The label keeps the capitals of the title, while name and the tool tip hold it in lower
        // case.
        QCOMPARE(named->nameLabel->text(), QChar(0x200E) + QStringLiteral("Abc Course"));
        QCOMPARE(named->nameLabel->toolTip(), QStringLiteral("abc course"));
        QVERIFY(named->desc.isEmpty());
        QVERIFY(broken->name.isEmpty());
        QCOMPARE(broken->lid, Bytes(2));
        QCOMPARE(broken->cid, Bytes(102));
    }

    void search()
    {
        AddCourse(1, Info(QStringLiteral("Abc Course"), QStringLiteral("plain")), QString(), 3);
        AddCourse(2, Info(QStringLiteral("Other"), QStringLiteral("has xabcx inside")), QString(), 2);
        AddCourse(3, Info(QStringLiteral("Nothing")), QString(), 1);
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        pane.show();
        QTest::mouseClick(pane.SearchButton(), Qt::LeftButton);
        QTest::keyClicks(pane.SearchField(), QStringLiteral("ABC"));
        // Typing goes through the search field, and the result may take a while to appear, so the
        // check waits up to ten seconds for the list.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.ScrollArea()->isHidden(), 10000);
        // Case does not matter, and the description counts as well as the name: "ABC" finds
        // "Other" through the "xabcx" in its description. The third course is hidden, not removed.
        QCOMPARE(Names(pane, true), (QStringList{QStringLiteral("abc course"), QStringLiteral("other")}));
        pane.Search(QStringLiteral("noth"));
        QCOMPARE(Names(pane, true), QStringList{QStringLiteral("nothing")});
        pane.Search(QString());
        QCOMPARE(Names(pane, true).size(), 3);
        // Every load starts without a search.
        QTest::mouseClick(pane.SearchButton(), Qt::LeftButton);
        // Leaves an open search bar with a text that matches nothing, so the load has something to
        // clear.
        pane.SearchField()->setText(QStringLiteral("x"));
        QVERIFY(pane.Load());
        QVERIFY(pane.SearchField()->text().isEmpty());
        QVERIFY(pane.SearchBar()->isHidden());
    }

    void longLibrary()
    {
        // More courses than a window shows: the start makes the rows that fill the window, the
        // window's second step the others, and then the list is whole, in order, and scrolls to
        // its last course.
        QStringList expected;
        for (int n = 1; n <= 60; ++n) {
            AddCourse(n,
                      Info(QStringLiteral("Course %1").arg(n), QStringLiteral("About <b>part %1</b>").arg(n)),
                      QString(), n);
            // Course n is stored with last use n, so the newest comes first and the expected names
            // run from 60 down to 1.
            expected.prepend(QStringLiteral("course %1").arg(n));
        }
        WSide side(nullptr);
        side.resize(350, 600);
        SCourses& pane = *side.Courses();
        const int first = Rows(pane).size();
        // Building the window must make some rows, but not all of them. The next check wants those
        // to be the top of the list.
        QVERIFY2(first > 0 && first < 60, qPrintable(QString::number(first)));
        QCOMPARE(Names(pane), expected.mid(0, first));
        side.Init();
        // The whole list is compared, so a course made in both steps would show up as a duplicate.
        QCOMPARE(Names(pane), expected);
        side.show();
        QVERIFY(QTest::qWaitForWindowExposed(&side));
        const QList<WCourse*> rows = Rows(pane);
        // The names prove the order of the child widgets alone; growing y values prove that the
        // layout has the same order.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY2(rows[i]->y() > rows[i - 1]->y(), qPrintable(rows[i]->name));
        QScrollBar* bar = pane.ScrollArea()->verticalScrollBar();
        // The scroll range is known only after the layout has run, hence the wait.
        QTRY_VERIFY(bar->maximum() > 0);
        // The learner turns the wheel over the rows. Qt hands a turn that a widget ignores on to
        // its parent only when it comes from the window system, so the test hands it on itself.
        QWidget* viewport = pane.ScrollArea()->viewport();
        const QPoint centre = viewport->mapToGlobal(viewport->rect().center());
        // The limit of 200 notches ends the loop if the list does not scroll at all. The
        // comparison with the maximum below then fails.
        for (int notch = 0; notch < 200 && bar->value() < bar->maximum(); ++notch) {
            // The rows move under the fixed point, so the widget there has to be looked up again
            // for every notch.
            QWidget* under = viewport->childAt(viewport->mapFromGlobal(centre));
            for (QWidget* target = under ? under : viewport; target; target = target->parentWidget()) {
                QWheelEvent wheel(target->mapFromGlobal(centre), centre, QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                // A new event counts as accepted. Clearing that first means the climb to the
                // parent stops only at a widget that really takes the turn; the angle of -120 is
                // one notch down.
                wheel.ignore();
                QApplication::sendEvent(target, &wheel);
                if (wheel.isAccepted())
                    break;
            }
        }
        QCOMPARE(bar->value(), bar->maximum());
        const QRect last(rows.last()->mapTo(viewport, QPoint()), rows.last()->size());
        QTRY_VERIFY(viewport->rect().contains(last));
        // Looks at what really lies at the centre of the last row, so a widget covering it would
        // be noticed.
        QCOMPARE(viewport->childAt(last.center()) ? Ancestor(viewport->childAt(last.center())) : nullptr,
                 rows.last());
    }

    void searchBeforeTheRest()
    {
        // A search reaches the courses whose rows were not made yet.
        for (int n = 1; n <= 60; ++n)
            AddCourse(n, Info(QStringLiteral("Course %1").arg(n)), QString(), n);
        WSide side(nullptr);
        SCourses& pane = *side.Courses();
        // Init() has not run yet, so part of the library has no row at this point.
        QVERIFY(Rows(pane).size() < 60);
        pane.Search(QStringLiteral("course 1"));
        QStringList ones{QStringLiteral("course 1")};
        // "course 1" also matches 10 to 19. Inserting each in front gives 19 down to 10 and then
        // 1, the order of the list.
        for (int n = 10; n <= 19; ++n)
            ones.insert(0, QStringLiteral("course %1").arg(n));
        QCOMPARE(Names(pane, true), ones);
        pane.Search(QString());
        QCOMPARE(Names(pane, true).size(), 60);
        // The search has already made the remaining rows, so the second step must not make them
        // again.
        side.Init();
        QCOMPARE(Names(pane).size(), 60);
    }

    void urls()
    {
        // 0x1b is 27, so the lid ends in 1b; the cid is 100 + 27 = 127, which is 7f. Both letters
        // and digits of the hexadecimal form are covered that way.
        AddCourse(0x1b, Info(QStringLiteral("C")), QString(), 0);
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        WCourse* row = Rows(pane).value(0);
        const QString lid = QStringLiteral("00000000000000000000001b");
        const QString cid = QStringLiteral("00000000000000000000007f");
        QCOMPARE(row->SupportUrl().toString(), QStringLiteral("https://") + Shell::HelpBase() +
                                                   QLatin1Char('/') + lid + QLatin1Char('/') + cid);
        QCOMPARE(row->DownloadUrl().toString(), QStringLiteral("https://") + Shell::HelpBase() +
                                                    QStringLiteral("/download/") + lid + QLatin1Char('/') +
                                                    cid);
        QVERIFY(Shell::HelpBase().endsWith(QStringLiteral("/en")));
    }

    void menu()
    {
        AddCourse(1, Info(QStringLiteral("C")), QString(), 0);
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        WCourse* row = Rows(pane).value(0);
        // An open menu runs its own event loop and holds up run() until it closes. The timer is
        // therefore set beforehand: it fires inside that loop, notes the entries and closes the
        // menu.
        const auto entries = [](const std::function<void()>& run) {
            // The marker stays when no menu opens, which keeps that case apart from a menu without
            // entries.
            QStringList texts{QStringLiteral("<none>")};
            QTimer::singleShot(0, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    texts.clear();
                    const auto actions = menu->actions();
                    for (QAction* action : actions)
                        texts << action->text();
                    menu->close();
                }
            });
            run();
            // Without a menu the timer has not fired yet. It refers to the local texts, so it has
            // to run before this function returns.
            QCoreApplication::processEvents();
            return texts;
        };
        const QStringList all{
            QStringLiteral("Support Page"),          QStringLiteral("Download Page"),
            QStringLiteral("Show Storage Location"), QStringLiteral("Change Storage Location"),
            QStringLiteral("Download Course"),       QStringLiteral("Delete Files"),
            QStringLiteral("Delete Course")};
        QCOMPARE(entries([&] { QTest::mouseClick(row, Qt::RightButton); }), all);
        QCOMPARE(entries([&] { QTest::mouseClick(row, Qt::MiddleButton); }),
                 QStringList{QStringLiteral("<none>")});
        // A disabled row must ignore the right button too.
        row->setEnabled(false);
        QCOMPARE(entries([&] { QTest::mouseClick(row, Qt::RightButton); }),
                 QStringList{QStringLiteral("<none>")});
    }

    void changeStorage()
    {
        QTemporaryDir old;
        QTemporaryDir fresh;
        Touch(old.filePath(QStringLiteral("000000000000000000000001.kelo")));
        AddCourse(1, Info(QStringLiteral("C")), old.path(), 0);
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        // SetPath() changes the row and the database together. The reload at the end confirms that
        // the new folder was stored.
        Rows(pane).value(0)->SetPath(fresh.path());
        QCOMPARE(Rows(pane).value(0)->path, fresh.path());
        QSqlQuery query(QStringLiteral("SELECT path FROM courses"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), fresh.path());
        // Only the location changes: the files in the old folder are neither moved nor deleted.
        QVERIFY(QFile::exists(old.filePath(QStringLiteral("000000000000000000000001.kelo"))));
        QVERIFY(pane.Load());
        QCOMPARE(Rows(pane).value(0)->path, fresh.path());
    }

    // Two courses share one folder with the learner's own files; "Delete Files" of one takes
    // only what its own document names and the other does not.
    void deleteFiles_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("own folder") << false;
        QTest::newRow("shared folder") << true;
    }
    void deleteFiles()
    {
        QFETCH(bool, shared);
        // The first id belongs to course A, the last to course B, and the middle one is named by
        // both.
        const QString a = QStringLiteral("0123456789abcdef01234567");
        const QString both = QStringLiteral("00000000000000000000abcd");
        const QString b = QStringLiteral("fedcba9876543210fedcba98");
        const auto media = [](const QString& id) {
            return QJsonObject{{QStringLiteral("_id"), id}, {QStringLiteral("type"), QStringLiteral("vid")}};
        };
        const QJsonArray dataA{
            media(a), media(both),
            QJsonObject{
                {QStringLiteral("type"), QStringLiteral("txt")},
                {QStringLiteral("imgs"), QJsonArray{QStringLiteral("a.png"), QStringLiteral("common.png")}}}};
        const QJsonArray dataB{media(b), media(both),
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("aud")},
                                           {QStringLiteral("_id"), b},
                                           {QStringLiteral("img"), QStringLiteral("common.png")}}};
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("course"));
        // These files belong to A in either case: two cache files made from its media id, an image
        // from its text item, and the cover that its info names.
        QStringList own{a + QStringLiteral(".kelo"), a + QStringLiteral("L.kelo"),
                        QStringLiteral("data/a.png"), QStringLiteral("data/cover.png")};
        // With separate folders, B has no claim on this folder, so the media and the image that
        // both courses name go as well.
        if (!shared)
            own << both + QStringLiteral(".kelo") << QStringLiteral("data/common.png");
        // The learner's files, a cache file of no course, and what the other course names too.
        QStringList kept;
        // The foreign files are put in the shared folder only. In the own folder nothing is left
        // over, and that is what allows the folder itself to go.
        if (shared)
            kept << QStringLiteral("holiday.mp4") << QStringLiteral("999999999999999999999999.kelo")
                 << QStringLiteral("sub/x.kelo") << QStringLiteral(".hidden")
                 << both + QStringLiteral(".kelo") << b + QStringLiteral(".kelo")
                 << QStringLiteral("data/common.png");
        for (const QString& name : own + kept) {
            const QString path = folder + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).path());
            Touch(path);
        }
        const auto store = [](int n, const QString& info, const QString& path, const QJsonArray& data) {
            // The number serves as last use too, so A, stored as 2, is listed above B and is row 0
            // below.
            AddCourse(n, info, path, n);
            QSqlQuery query;
            query.prepare(QStringLiteral("UPDATE courses SET data = ? WHERE lid = ?"));
            query.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
            query.addBindValue(Bytes(n));
            QVERIFY(query.exec());
        };
        QJsonObject infoA{{QStringLiteral("name"), QStringLiteral("A")},
                          {QStringLiteral("img"), QStringLiteral("cover.png")}};
        store(2, QString::fromUtf8(QJsonDocument(infoA).toJson(QJsonDocument::Compact)), folder, dataA);
        // The other course names the same folder in another spelling.
        store(1, Info(QStringLiteral("B")),
              shared ? folder + QStringLiteral("/./") : root.filePath(QStringLiteral("elsewhere")), dataB);
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        pane.resize(350, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        WCourse* row = Rows(pane).value(0);
        QCOMPARE(row->name, QStringLiteral("a"));
        // The click lands on the title label, a child of the row, and still has to bring up the
        // row's menu.
        QVERIFY(Menus::Choose([&] { QTest::mouseClick(row->nameLabel, Qt::RightButton); },
                              QStringLiteral("Delete Files")));
        QTRY_VERIFY(!Dialogs::Texts().isEmpty());
        QVERIFY(Dialogs::Click(QStringLiteral("Delete Files")));
        for (const QString& name : own)
            QVERIFY2(!QFile::exists(folder + QLatin1Char('/') + name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFile::exists(folder + QLatin1Char('/') + name), qPrintable(name));
        // The folder is removed once it is empty and stays as long as other files are in it.
        QCOMPARE(QDir(folder).exists(), shared);
        QCOMPARE(Rows(pane).size(), 2); // the course stays listed
    }

    void deleteFilesMissingFolder()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("gone"));
        AddCourse(1, Info(QStringLiteral("C")), folder, 0);
        SCourses pane(nullptr);
        QVERIFY(pane.Load());
        // The direct call skips the question. A folder that is already gone must be accepted: it
        // is not created again, and the folder above it stays.
        Rows(pane).value(0)->RemoveFiles();
        QVERIFY(!QDir(folder).exists());
        QVERIFY(QDir(root.path()).exists());
    }

    void deleteCourse()
    {
        QTemporaryDir folder;
        Touch(folder.filePath(QStringLiteral("0123456789abcdef01234567.kelo")));
        AddCourse(1, Info(QStringLiteral("Keep")), QString(), 2);
        AddCourse(2, Info(QStringLiteral("Drop")), folder.path(), 1);
        // The ids match those AddCourse() gives course 2, so this learner record belongs to the
        // course about to be deleted.
        CourseStore::SetLearner(Bytes(2), Bytes(102), QJsonObject{{QStringLiteral("exams"), QJsonArray{}}});
        WSide side(nullptr);
        SCourses& pane = *side.Courses();
        QCOMPARE(Names(pane), (QStringList{QStringLiteral("keep"), QStringLiteral("drop")}));
        WCourse* drop = Rows(pane).value(1);
        // The call returns while its question is still open, and the dialog is a child of the row,
        // which is how the next line finds it.
        drop->DeleteCourse();
        auto* dialog = drop->findChild<WDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel*>(QString())); // the question
        QPushButton* confirm = Dialogs::Button(dialog, QStringLiteral("Delete Course"));
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The row may go only after the click has been handled, so the list is polled. From here
        // on drop must not be used.
        QTRY_COMPARE(Names(pane), QStringList{QStringLiteral("keep")});
        // Deleting a course takes its database row and its learner record but leaves the
        // downloaded files in place.
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("0123456789abcdef01234567.kelo"))));
        QVERIFY(CourseStore::Learner(Bytes(2), Bytes(102)).isEmpty());
        QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM courses"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);

        // Removes the last course without asking. The window then has to swap the empty list for
        // the welcome page.
        Rows(pane).value(0)->RemoveCourse();
        QTRY_VERIFY(!side.Welcome()->isHidden());
        QVERIFY(side.Courses()->isHidden());
    }

    void welcome_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        // Spaces around a typed code are cut off. The link in the next row gives just the value of
        // its code parameter, and blanks alone count as no code.
        QTest::newRow("code") << QStringLiteral("  AB12-CD34 ") << QStringLiteral("AB12-CD34");
        QTest::newRow("link") << QStringLiteral("varnio:add?code=XY-99") << QStringLiteral("XY-99");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
    }
    void welcome()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        SWelcome page;
        page.show();
        QSignalSpy spy(&page, &SWelcome::Activate);
        QTest::keyClicks(page.CodeField(), typed);
        QTest::mouseClick(page.AddButton(), Qt::LeftButton);
        if (code.isEmpty()) {
            // Without a code the button must not send the signal at all, not even with an empty
            // text.
            QCOMPARE(spy.count(), 0);
            return;
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), code);
        page.SetBusy(true);
        // While the page is busy the button does nothing, so the count stays at 1 and a second
        // click cannot send the same code twice.
        QTest::mouseClick(page.AddButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        page.SetBusy(false);
        page.SetMessage(QStringLiteral("Unknown code"));
        QVERIFY(!page.Message()->isHidden());
        QCOMPARE(page.Message()->text(), QStringLiteral("Unknown code"));
    }

private:
    // One database serves the whole class. Keeping the tests apart is therefore left to init(),
    // which clears the courses table and no other.
    TempStorage storage_;
};

VARNIO_TEST_MAIN(TestCourseList)
#include "tst_courselist.moc"
