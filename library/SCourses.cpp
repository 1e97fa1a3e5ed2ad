#include "library/SCourses.h"

#include "app/Database.h"
#include "app/DbReport.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "library/WCode.h"
#include "library/WCourse.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <QVector>

SCourses::SCourses(Win* win, QWidget* parent) : WSPane(parent), win_(win)
{
    title_->setText(tr("Courses List"));
    // The library is the root of the sidebar: there is nothing to go back to.
    back_->hide();
    add_ = new BButton(QStringLiteral("add"), tr("Add Course"), 18, 30);
    downloads_ = new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30);
    settings_ = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30);
    AddHeadButton(add_);
    AddHeadButton(downloads_);
    AddHeadButton(settings_);
    connect(add_, &QPushButton::clicked, this, &SCourses::ToggleCode);

    // Further courses are added here as the first one was on the welcome page.
    codeBox_ = new QWidget(this);
    auto* box = new QVBoxLayout(codeBox_);
    box->setContentsMargins(15, 15, 15, 0);
    code_ = new WCode(codeBox_);
    box->addWidget(code_);
    codeBox_->hide();
    layout_->insertWidget(layout_->indexOf(head_) + 1, codeBox_);
}

void SCourses::ToggleCode()
{
    if (codeBox_->isVisible()) {
        codeBox_->hide();
        return;
    }
    code_->Clear();
    codeBox_->show();
    code_->Field()->setFocus();
}

void SCourses::CloseCode()
{
    code_->Clear();
    codeBox_->hide();
}

bool SCourses::Load(Rows rows)
{
    rest_.clear();
    ResetSearch();
    // A row may still be running a menu action: delete the old ones later, never at once.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    list_ = new QWidget;
    auto* layout = new QVBoxLayout(list_);
    layout->setObjectName(QStringLiteral("test"));
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);
    scroll_->setWidget(list_);

    QSqlQuery query;
    DbRun(query, QStringLiteral("SELECT lid, cid, path, info FROM courses ORDER BY last DESC"));
    const QSqlError error = query.lastError();
    if (win_ ? win_->DbError(error) : error.type() != QSqlError::NoError)
        return false;
    // A file that failed SQLite's check at start is reported with that reason also when the list
    // still reads (what is damaged may be another table); the rows that read are shown.
    if (win_ && Database::Broken())
        win_->DbError(Database::Failure());
    QVector<QSqlRecord> records;
    while (query.next())
        records.push_back(query.record());
    if (records.isEmpty())
        return false;
    // Shown before the rows exist: showing lays the pane out at once, and before the window is
    // on screen that would be at a size it never has (the rows' texts wrapped twice over).
    show();
    // A row's own size hint wraps its description wider than the pane does, so the rows made
    // fill at least the window's height.
    const int room = window()->height();
    int filled = 0;
    int made = 0;
    for (; made < records.size() && (rows == Rows::All || filled <= room); ++made) {
        auto* row = new WCourse(win_, records[made], list_);
        layout->addWidget(row);
        if (rows == Rows::Screenful)
            filled += row->sizeHint().height() + layout->spacing();
    }
    rest_ = records.mid(made);
    layout->addStretch(1);
    QCoreApplication::processEvents();
    setEnabled(true);
    return true;
}

void SCourses::AddRest()
{
    if (rest_.isEmpty() || !list_)
        return;
    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    // Before the stretch that closes the list.
    for (const QSqlRecord& record : qAsConst(rest_))
        layout->insertWidget(layout->count() - 1, new WCourse(win_, record, list_));
    rest_.clear();
}

void SCourses::Leave()
{
    setEnabled(false);
    QCoreApplication::processEvents();
    hide();
}

void SCourses::Search(const QString& text)
{
    if (!list_)
        return;
    AddRest();
    const auto rows = list_->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly);
    for (WCourse* row : rows)
        row->setVisible(text.isEmpty() || row->name.contains(text) || row->desc.contains(text));
}
