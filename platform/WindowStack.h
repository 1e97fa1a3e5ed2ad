#pragma once

class QWidget;

namespace Platform {

// Moves a top-level window into (true) or out of (false) the band of windows kept above all
// others, without moving or resizing it.
void SetOnTop(QWidget* window, bool onTop);

} // namespace Platform
