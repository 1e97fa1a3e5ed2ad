#pragma once

#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>

class QVBoxLayout;
class SCourse;
class SCourses;
class SDownloads;
class SSettings;
class SWelcome;
class WCode;
class Win;

// The sidebar: one pane at a time out of the course list (or the welcome page while the library
// is empty), the open course, the download list and the settings.
class WSide : public QFrame {
    Q_OBJECT
public:
    explicit WSide(Win* win);

    // The second construction step, run by the window once its own parts exist.
    void Init();

    void ShowCourses();
    void ShowCourse(const QDir& folder, const QJsonObject& info, const QJsonArray& data,
                    const QJsonObject& learner);
    void ShowDownloads();
    void ShowSettings();

    SCourses* Courses() const { return courses_; }
    SCourse* Content() const { return content_; }
    SDownloads* Downloads() const { return downloads_; }
    SSettings* Settings() const { return settings_; }
    SWelcome* Welcome() const { return welcome_; }
    // The activation-code field on screen (the welcome page's or the course list's), or none.
    WCode* CodeBox() const;

private:
    void Idle();

    QVBoxLayout* layout_ = nullptr;
    SCourses* courses_ = nullptr;
    SWelcome* welcome_ = nullptr;
    SDownloads* downloads_ = nullptr;
    SSettings* settings_ = nullptr;
    SCourse* content_ = nullptr;
};
