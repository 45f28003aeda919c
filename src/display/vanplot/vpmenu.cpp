// The control panel: a column of the time display and the Run, Stop, Step, Save and Quit
// buttons in a top-level window of its own.
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

void Init_Main_Menu() {
  const unsigned height = static_cast<unsigned>(6 * theFontHeight + 114);
  const std::string name = theCodeName + " Control Panel";
  const Window panel = Vp_Top_Level_Window(10, 40, 200, height, theBlackPixel, name.c_str(),
                                           NormalState, {theIconULX, theIconULY});
  theMainMenu.xwin = panel;
  // the panel's icon slot: 90 pixels, or 9 per character of a longer name; no new row
  theIconULX += name.size() <= 10 ? 90 : 9 * static_cast<int>(name.size());
  XSelectInput(theDisplay, panel, ExposureMask | StructureNotifyMask | SubstructureNotifyMask);

  static const char* const labels[6] = {nullptr, "Run", "Stop", "Step", "Save", "Quit"};
  const char* nomem = "Vanplot(Init_Main_Menu): Not enough memory to allocate a new button\n";
  for (int i = 0; i < 6; i++) {
    char text[64];
    if (i == 0) std::snprintf(text, sizeof text, "Time = %lG", *theTimeStep);
    const bool field = i == 0;  // the time display takes no clicks
    ButtonType b = Vp_New_Button(
        panel, i, field ? text : labels[i], 0, (theFontHeight + 19) * i, 198,
        static_cast<unsigned>(theFontHeight + 16),
        field ? ExposureMask : ButtonPressMask | ButtonReleaseMask | ExposureMask, !field, nomem);
    if (field) {
      b->state = 1;
      theTimeStepButtonPtr = b;
    }
    b->next = theMainMenu.button_list;
    theMainMenu.button_list = b;
  }
  XMapSubwindows(theDisplay, panel);
  XMapWindow(theDisplay, panel);
}

}  // namespace vanplot
