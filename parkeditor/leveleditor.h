// The park editor screen.
#pragma once

class CLevelEditor {
 public:
  // Runs the editor screen until the user leaves it or a soft reset.
  static void Run();
};
