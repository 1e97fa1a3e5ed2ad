/*
 * Turns playback changes into the status words that Publish passes on.
 */
#include "platform/MediaKeys.h"

void MediaKeys::SetPlaying(bool playing)
{
    Publish(playing ? QStringLiteral("Playing") : QStringLiteral("Paused"));
}

void MediaKeys::SetStopped()
{
    Publish(QStringLiteral("Stopped"));
}
