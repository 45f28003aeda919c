// NOT YET IMPLEMENTED: the dialog boxes (save, print, rescale and the confirmation of Quit),
// the crosshair read-out and the PostScript print come with the display's next piece. Until
// then the buttons that open them say so and the run goes on; the procedures that work inside
// an open dialog or crosshair cannot be reached, and say so too if they are.
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {
void unbuilt(const char* what) {
  std::printf("Vanplot: %s not available in this build yet\n", what);
}
constexpr const char* dialogs = "the dialog boxes (Save, Quit, Rescale, Print) are";
constexpr const char* crosshair = "the crosshair read-out is";
}  // namespace

void DialogBox(DialogBoxType) {
  unbuilt(dialogs);
  theOpenDialogBoxWindow = nullptr;  // no dialog works on the window
}
void RescaleWindow() { DialogBox(theRescaleDB); }
void PostScriptWindow() { DialogBox(thePSDB); }
void ExitMessage(const char*) { DialogBox(theMessageDB); }
void Paint_DialogBox(DialogBoxType) { unbuilt(dialogs); }
void DialogBox_Menu(DialogBoxType) { unbuilt(dialogs); }
void ReadFromKeyborad(XKeyEvent*) { unbuilt(dialogs); }
void Init_Crosshair(WindowType) { unbuilt(crosshair); }
void DestroyCrosshair(WindowType) { unbuilt(crosshair); }
void UpdateCrosshair(int, int) { unbuilt(crosshair); }
void SetCrosshairParameters() { unbuilt(crosshair); }
void PostScriptOpenWindow() { unbuilt("printing a window to PostScript is"); }

}  // namespace vanplot
