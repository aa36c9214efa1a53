#include "frontend/trickwindow.h"

// Until the window is built it goes straight on.
CTrickWindow::CTrickWindow(int x, int y) : CScreenWindow(x, y) {}
CTrickWindow::~CTrickWindow() = default;
int CTrickWindow::HandleInput() { return 1; }
int CTrickWindow::Update() { return CScreenWindow::Update(); }
void CTrickWindow::Draw(int x, int y) { CScreenWindow::Draw(x, y); }
void CTrickWindow::HighlightFirst() {}
