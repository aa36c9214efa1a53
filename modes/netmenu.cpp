#include "frontend/shell.h"

// The network lobby: nothing to start until the screen is built.
int NETMENU_Run(int) { return -1; }
