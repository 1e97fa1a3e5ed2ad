/*
 * Owns the sidebar's panes and switches between them by hiding some and showing another.
 * Construction has two steps: the constructor makes the course list and the welcome page, and Init
 * adds the downloads, settings and course panes. Until Init has run those three pointers are null,
 * so the switching methods test them first. Course list and welcome page are alternatives, chosen
 * by the result of SCourses::Load.
 */
#include "course/WSide.h"

#include "app/Config.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/SCourse.h"
#include "library/SCourses.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "library/SWelcome.h"
#include "library/WCode.h"

#include <QVBoxLayout>

WSide::WSide(Win* win) : QFrame(win)
{
    setObjectName(QStringLiteral("side"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setFixedWidth(350);
    // Child widgets inherit this direction unless they set their own, so the panes are mirrored
    // together.
    setLayoutDirection(Config::Get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    courses_ = new SCourses(win, this);
    layout_->addWidget(courses_);
    welcome_ = new SWelcome(this);
    layout_->addWidget(welcome_);
    // These buttons exist before Init, so a click may arrive while the pane it asks for has not
    // been made.
    connect(courses_->DownloadsButton(), &QPushButton::clicked, this, &WSide::ShowDownloads);
    connect(courses_->SettingsButton(), &QPushButton::clicked, this, &WSide::ShowSettings);
    connect(welcome_->DownloadsButton(), &QPushButton::clicked, this, &WSide::ShowDownloads);
    connect(welcome_->SettingsButton(), &QPushButton::clicked, this, &WSide::ShowSettings);
    if (win)
        connect(courses_->Code(), &WCode::Activate, win, &Win::Activate);
    // The window is painted before Init, with the rows that fill it; Init makes the rest.
    courses_->hide();
    // Load returning false brings up the welcome page instead of the list.
    welcome_->setVisible(!courses_->Load(SCourses::Rows::Screenful));
}

// Must run only once: a second call would make another set of panes and connections.
void WSide::Init()
{
    courses_->AddRest();
    downloads_ = new SDownloads(this);
    downloads_->hide();
    layout_->addWidget(downloads_);
    // The settings pane is given the download list, so that one has to be created first.
    settings_ = new SSettings(downloads_, this);
    settings_->hide();
    layout_->addWidget(settings_);
    content_ = new SCourse(this);
    layout_->addWidget(content_);

    connect(downloads_->BackButton(), &QPushButton::clicked, this, &WSide::ShowCourses);
    connect(settings_->BackButton(), &QPushButton::clicked, this, &WSide::ShowCourses);
    // Unlike the other two back buttons, this one goes through the window, which closes the
    // course, rather than straight to ShowCourses.
    connect(content_->BackButton(), &QPushButton::clicked, this, [this] {
        if (Win* win = Win::Of(this))
            win->CloseCourse();
    });
}

void WSide::ShowCourses()
{
    if (content_)
        content_->hide();
    if (settings_)
        settings_->hide();
    if (downloads_)
        downloads_->hide();
    courses_->hide();
    // Loads the list anew each time, so the choice between list and welcome page follows the
    // library's present state.
    welcome_->setVisible(!courses_->Load());
}

void WSide::ShowCourse(const QDir& folder, const QJsonObject& info, const QJsonArray& data,
                       const QJsonObject& learner)
{
    courses_->Leave();
    welcome_->hide();
    if (settings_)
        settings_->hide();
    // A course can also be opened from a link while the download list is showing.
    if (downloads_)
        downloads_->hide();
    // Before Init there is no course pane and nothing is loaded.
    if (content_)
        content_->Load(folder, info, data, learner);
}

void WSide::ShowDownloads()
{
    Idle();
    // Hides the two pages whose buttons lead here.
    courses_->hide();
    welcome_->hide();
    if (downloads_)
        downloads_->show();
}

void WSide::ShowSettings()
{
    Idle();
    courses_->hide();
    welcome_->hide();
    if (downloads_)
        downloads_->hide();
    if (settings_)
        settings_->show();
}

WCode* WSide::CodeBox() const
{
    // isVisible also requires visible parents, so a field on a hidden pane does not count, and
    // with another pane showing the result is null.
    if (courses_->Code()->isVisible())
        return courses_->Code();
    if (welcome_->Code()->isVisible())
        return welcome_->Code();
    return nullptr;
}

void WSide::Idle()
{
    // Does nothing when the sidebar has no window.
    if (Win* win = Win::Of(this))
        win->Idle();
}
