#include "parkeditor/leveleditor.h"

#include "Pc/log.h"

// The editor screen is not built yet: entering it returns at once.
void CLevelEditor::Run() { Log_Printf("The park editor screen is not available\n"); }
