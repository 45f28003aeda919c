// The control panel (a column of the time display and the Run, Stop, Step, Save and Quit
// buttons in a top-level window of its own) and the actions of its buttons and of the buttons
// of the plot windows.
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

void Init_Main_Menu() {
  const unsigned height = static_cast<unsigned>(6 * theFontHeight + 114);
  const std::string name = theCodeName + " Control Panel";
  const IconSpot icon{theIconULX, theIconULY};
  const Window panel =
      Vp_Top_Level_Window(10, 40, 200, height, theBlackPixel, name.c_str(), NormalState, &icon);
  theMainMenu.xwin = panel;
  // the panel's icon slot: 90 pixels, or 9 per character of a longer name; no new row
  theIconULX += name.size() <= 10 ? 90 : 9 * static_cast<int>(name.size());
  XSelectInput(theDisplay, panel, ExposureMask | StructureNotifyMask | SubstructureNotifyMask);
  Vp_Ask_For_Close(panel);  // closing it asks as Quit does, instead of killing the run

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

namespace {
// Run, Stop and Step wait while a dialog box or the crosshair holds the run.
bool run_control_free() { return theOpenDialogBox == nullptr && theCrosshairedWindow == nullptr; }
}  // namespace

void Main_Menu(ButtonType theButton) {
  switch (theButton->id) {
    case 1:  // Run
      if (run_control_free()) theRunFlag = 1;
      break;
    case 2:  // Stop
      if (run_control_free()) theRunFlag = 0;
      break;
    case 3:  // Step: one step, then stopped again
      if (run_control_free()) {
        theRunFlag = 0;
        theStepFlag = 1;
      }
      break;
    case 4:  // Save
      if (theOpenDialogBox != nullptr)
        SorryMessage();
      else
        DialogBox(theDFDB);
      break;
    case 5:  // Quit
      if (theOpenDialogBox != nullptr)
        SorryMessage();
      else
        ExitMessage("Do you really want to exit?");
      break;
    default:
      break;
  }
}

void Local_Window_Menu(WindowType theWindow, ButtonType theButton) {
  switch (theButton->id) {
    case 0:  // Rescale
      if (theOpenDialogBox != nullptr) {
        SorryMessage();
      } else {
        theOpenDialogBoxWindow = theWindow;
        RescaleWindow();
      }
      break;
    case 1:  // Trace: seen at the next repaint
      theWindow->state ^= VP_TRACE;
      break;
    case 2:  // Print
      if (theOpenDialogBox != nullptr) {
        SorryMessage();
      } else {
        theOpenDialogBoxWindow = theWindow;
        PostScriptWindow();
      }
      break;
    case 3:  // Crosshair, on or off
      if (theWindow->state & VP_CROSSHAIRED)
        DestroyCrosshair(theWindow);
      else
        Init_Crosshair(theWindow);
      break;
    default:
      break;
  }
}

void SorryMessage() {
  std::printf("DialogBox(): One dialog box is already open. Can't open another one!\n");
}

}  // namespace vanplot
