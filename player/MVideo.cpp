/*
 * Defines the views' virtual destructor, whose member cleanup frees the held frame.
 */
#include "player/MVideo.h"

MVideo::~MVideo() = default;
