// Placeholder definitions so that the library links while the content pane is being written.
#include "course/WContent.h"

#include "app/Config.h"

#include <QMouseEvent>

WContent::WContent(int kind_, int, const QJsonObject& element, WSegment* segment_, WExam* preq_,
                   QWidget* parent)
    : WSearch(parent), kind(kind_), preq(preq_), segment(segment_)
{
    searchName = element.value(QStringLiteral("name")).toString().toLower();
    searchDesc = element.value(QStringLiteral("desc")).toString().toLower();
    id = QByteArray::fromHex(element.value(QStringLiteral("_id")).toString().toLatin1());
}

bool WContent::Search(const QString&) { return true; }
void WContent::SetCurrent(bool) {}
void WContent::Build(int, const QJsonObject&) {}

WMedia::WMedia(int number, const QJsonObject& element, WSegment* segment, WExam* preq,
               const QDir& folder_, SCourse* course_, QWidget* parent)
    : WContent(KindMedia, number, element, segment, preq, parent), MediaItem(MediaItem::FromJson(element)),
      folder(folder_), course(course_)
{
    WContent::duration = MediaItem::duration;
}

void WMedia::Menu(const QPoint&) {}
bool WMedia::event(QEvent* e) { return WContent::event(e); }

WText::WText(int number, const QJsonObject& element, WSegment* segment, WExam* preq, const QDir& folder,
             QWidget* parent)
    : WContent(KindText, number, element, segment, preq, parent)
{
    body = element.value(QStringLiteral("text")).toString().replace(QStringLiteral("/img"),
                                                                    folder.filePath(QStringLiteral("data")));
}

void WText::mouseReleaseEvent(QMouseEvent* e) { WContent::mouseReleaseEvent(e); }

WExam::WExam(int number, const QJsonObject& element, WSegment* segment, WExam* preq, bool passed_,
             QWidget* parent)
    : WContent(KindExam, number, element, segment, preq, parent), passed(passed_)
{
}

void WExam::mouseReleaseEvent(QMouseEvent* e) { WContent::mouseReleaseEvent(e); }
