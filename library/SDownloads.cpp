#include "library/SDownloads.h"

SDownloads::SDownloads(QWidget* parent) : QWidget(parent), clock_([] { return QDateTime::currentDateTime(); })
{
}

SDownloads::~SDownloads() = default;

void SDownloads::Add(const QByteArray&, const QByteArray&, const QByteArray&, int, int, const QString&) {}
void SDownloads::Remove(WDownload*) {}
void SDownloads::SetWindow(int from, int till)
{
    from_ = from;
    till_ = till;
}
void SDownloads::SetPaused(bool paused, const QByteArray&)
{
    paused_ = paused;
}
void SDownloads::CheckWindow() {}
void SDownloads::Next() {}
void SDownloads::ResetErrors() {}
void SDownloads::Progress(double, WDownload*, int, int) {}
void SDownloads::SetClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
}
