#pragma once

#include <QDir>
#include <QIcon>
#include <QWidget>

struct AVFrame;
class BButton;
class Captions;
class MCaption;
class MError;
class MExam;
class MImage;
class MLoad;
class MText;
class MVideo;
class QLabel;
class QTimer;
class WExam;
class WFoot;
class WHead;
class WLogo;
class WMedia;
class WText;

// The main area: video or picture, the bars, the overlays and the text and exam views, one
// of them on screen at a time.
class WMain : public QWidget {
    Q_OBJECT
public:
    explicit WMain(QWidget* parent = nullptr);
    ~WMain() override;

    // Second construction stage, once the window has set itself up.
    void Init();

    void SetCourse(const QString& image, const QDir& dataFolder);
    void Started(WMedia* item, int width, int height);
    void Paint(AVFrame* frame);
    void Loading(double progress, const QString& message);
    void ShowError(int code, int sub, const QString& message);
    // A short notice over the playing video that it goes on without sound.
    void NoSound();
    // A short text over the area for ms milliseconds (a new volume, a new rate).
    void Notify(const QString& text, int ms);
    void ShowText(WText* item);
    void ShowExam(WExam* item);
    void Idle();
    void ShowImage();
    void HideAll();
    void Activity(bool reset);
    void SetSidebar(bool open);
    void SetSidebarVertical(bool vertical);

    WHead* Head() const { return head_; }
    WFoot* Foot() const { return foot_; }
    WLogo* Logo() const { return logo_; }
    MError* Error() const { return error_; }
    MLoad* LoadOverlay() const { return load_; }
    MExam* Exam() const { return exam_; }
    MText* Text() const { return text_; }
    MImage* Image() const { return image_; }
    BButton* SideButton() const { return side_; }
    MVideo* Video() const { return video_; }
    MCaption* Caption() const { return caption_; }
    Captions* CaptionControl() const { return captions_; }
    QWidget* VideoWidget() const;
    QLabel* Notice() const { return notice_; }

    // Where a video of size video goes in an area of size area, keeping its aspect ratio.
    static QRect Place(const QSize& area, const QSize& video);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Layout();
    void BuildVideo(bool gpu);
    void SidebarIcon();
    void PlaceCaption();

    bool ready_ = false;
    bool sidebarOpen_ = true;
    bool sidebarVertical_ = false;
    bool itemShowing_ = false;
    bool videoItem_ = false;
    bool built_ = false;
    bool builtGpu_ = false;
    bool builtHwd_ = false;
    int builtQuality_ = 0;
    int videoWidth_ = 1280;
    int videoHeight_ = 720;
    int ticks_ = 0;
    QString courseImage_;

    WLogo* logo_ = nullptr;
    WHead* head_ = nullptr;
    WFoot* foot_ = nullptr;
    MImage* image_ = nullptr;
    MLoad* load_ = nullptr;
    MExam* exam_ = nullptr;
    MText* text_ = nullptr;
    MError* error_ = nullptr;
    BButton* side_ = nullptr;
    MVideo* video_ = nullptr;
    MCaption* caption_ = nullptr;
    QWidget* focusFrame_ = nullptr; // shows that the keys go to the area, when Tab brought them
    Captions* captions_ = nullptr;
    QLabel* notice_ = nullptr;
    QTimer* noticeTimer_ = nullptr;
};
