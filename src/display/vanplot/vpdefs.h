// The plotting toolkit's records, global state and internal procedures. Only the toolkit and
// its tests include this header: it brings in Xlib and its macros.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

#include "display/vanplot/vanplot.h"

namespace vanplot {

// ---- records; all live from their creation to the end of the program ----

// the axes of one plot window; the two labels are kept by reference
struct label {
  float Y_Scale = 1;              // factor applied to every y value before plotting
  float Y_Min = 0;                // lower end of the y axis [scaled units]
  float Y_Max = 0;                // upper end of the y axis [scaled units]
  const char* Y_Label = nullptr;  // the window's title
  int Y_Auto_Rescale = 1;         // nonzero: the window starts with VP_AUTOY
  float X_Scale = 1;              // factor applied to every x value
  float X_Min = 0;                // lower end of the x axis [scaled units]
  float X_Max = 0;                // upper end of the x axis [scaled units]
  const char* X_Label = nullptr;  // text under the plot
  int X_Auto_Rescale = 1;         // nonzero: the window starts with VP_AUTOX
};
using LabelType = label*;

// one data set: the caller's arrays and point count, never copied
struct data {
  float* y = nullptr;
  float* x = nullptr;
  int* npoints = nullptr;   // read anew at every paint and print
  unsigned long color = 0;  // pixel value, from the palette when attached
  int state = 0;            // VP_SCATTER: separate points; clear: a polyline
  data* next = nullptr;     // next set of the same window
};
using DataType = data*;
constexpr int VP_SCATTER = 0x1;

// a push button or display field: an X subwindow of its own
struct win_button {
  int state = 0;  // 0 raised (idle), 1 sunken (pressed, selected, display field)
  int id = 0;     // action number within its menu
  Window xwin = 0;
  GC xwingc = nullptr;
  char Label[40] = {};  // the text, at most 39 characters
  win_button* next = nullptr;
};
using ButtonType = win_button*;

// a plot window
struct window_struct {
  int height = 0, width = 0;                   // current size [pixels]
  int ulxc = 0, ulyc = 0, lrxc = 0, lryc = 0;  // plot frame corners, set by the painter
  int state = 0;                               // VP_ flags below
  DataType data = nullptr;                     // data sets, the last attached first
  LabelType label = nullptr;                   // the axes
  std::string ps_file_name;                    // file a PostScript print writes
  std::string plot_title;            // title of the PostScript page, at most 39 characters
  ButtonType button_list = nullptr;  // "Crosshair", "Print", "Trace", "Rescale"
  Window xwin = 0;                   // the top-level X window
  GC xwingc = nullptr;               // context of all drawing in the window
  Pixmap pixmap_buffer = 0;          // off-screen copy of the window, None when absent
  int (*paint_function)(window_struct*) = nullptr;
  int (*print_function)() = nullptr;  // prints theOpenDialogBoxWindow
  void (*refresh)(void*) = nullptr;   // brings the window's own arrays up to date before a paint
  void* refresh_arg = nullptr;
  window_struct* next = nullptr;  // next window of theWindowList
};
using WindowType = window_struct*;

constexpr int VP_MAPPED = 0x1;    // open (not iconified): repainted every step
constexpr int VP_BUFFERED = 0x2;  // the pixmap holds background, frame, labels and ticks
constexpr int VP_TRACE = 0x4;     // the plot area is not cleared between paints
constexpr int VP_LOGY = 0x8;
constexpr int VP_LOGX = 0x10;
constexpr int VP_AUTOY = 0x20;         // the y range follows the data
constexpr int VP_AUTOX = 0x40;         // the x range follows the data
constexpr int VP_CROSSHAIRED = 0x200;  // the crosshair read-out is attached

// the control panel and the crosshair read-out
struct MenuType {
  Window xwin = 0;
  ButtonType button_list = nullptr;
};

// One line of a dialog box: its name on the left and the button that shows its value.
struct dialogbox_item {
  int type = 0;                  // 3 number, 7 text, a VP_ flag: on/off switch of it, 0 button
  const char* name = nullptr;    // drawn left of the button; null for none
  void* ptr = nullptr;           // what it edits: float, std::string or int of flags
  ButtonType xbutton = nullptr;  // its Label holds the text being edited; state 1: selected
};
using DialogBoxItemType = dialogbox_item*;

// A dialog box; its X window exists only while it is open.
struct dialogbox {
  const char* name = nullptr;  // identity and window title
  char msg[100] = {};          // the line at the top
  int width = 0;
  Window xwin = 0;
  GC xwingc = nullptr;
  int number = 0;                           // items; the last two are "OK" and "CANCEL"
  DialogBoxItemType button_list = nullptr;  // the items in display order
};
using DialogBoxType = dialogbox*;

// ---- global state; everything starts at zero ----
extern Display* theDisplay;
extern int theScreen, theDepth;
extern int theDisplayWidth, theDisplayHeight;
extern Window theRootWindow;
extern unsigned long theBlackPixel, theWhitePixel;
extern Colormap theColormap;
extern unsigned long Color[9];       // palette of the data sets
extern unsigned long GrayShade[11];  // black (0) to white (10): backgrounds and bevels
extern unsigned long theWinTextColor, theDBTextColor, theBorderColor, theTickMarkColor,
    theBKGDColor;
extern Font theFont;
extern XFontStruct* theFontStruct;
extern int theFontAscent, theFontDescent, theFontHeight;
extern Cursor theButtonCursor, theCrosshairCursor;
extern Pixmap theIcon;
extern int theIconULX, theIconULY;  // where the next icon goes
extern std::string theCodeName, theInputFile, theDumpFile, thePSFile;
extern char ReqDisp[120];    // empty: the display of DISPLAY
extern double* theTimeStep;  // the simulation time shown in the control panel
extern int theRunFlag, thePrevRunFlag, theStepFlag;
extern ButtonType theTimeStepButtonPtr;
extern MenuType theMainMenu;
extern WindowType theWindowList;  // the plot windows, the last created first
extern WindowType theOpenDialogBoxWindow, theCrosshairedWindow;
extern DialogBoxType theOpenDialogBox;  // the open dialog, null when none
extern MenuType theXYCrosshairWindow;   // the crosshair read-out and its two fields
extern DialogBoxType theDFDB, thePSDB, theRescaleDB, theMessageDB;  // save, print, rescale, quit
extern int theDialogBoxButtonLabelX, theDialogBoxButtonLabelY, theDialogBoxButtonSpacing;

// ---- compiled-in look and file names ----
extern const char* const theColorNames[9];
extern const char* const theGrayShades[11];
extern const char* const WindowTextColor;
extern const char* const DialogBoxTextColor;
extern const char* const BorderColor;
extern const char* const TickMarkColor;
extern const char* const BackgroundColor;
extern const char* const theFontName;
extern const char* const theDumpExtension;
extern const char* const thePSExtension;
extern const char* const theDefaultDumpFile;
extern const char* const theDefaultPSFile;
extern const std::array<unsigned char, 512> vanplot_bits;  // the 64x64 icon, XBM layout

// ---- internal procedures ----

// The default input, save and PostScript names from the command line.
void Derive_File_Names(int argc, char** argv);

// Icon placement. The slot of a plot window titled with n characters is 85 pixels wide, or
// 8.5 per character for longer titles. Place_Icon gives where an icon of slot width w goes
// and moves (ulx, uly) on to the next slot; a slot that would pass the right edge of the
// screen starts a new row at x = 2, 40 pixels higher.
struct IconSpot {
  int x, y;
};
double Icon_Slot_Width(std::size_t n);
IconSpot Place_Icon(double w, int& ulx, int& uly, int screen_width);

// A top-level window of the toolkit (border 2, border pixel white) with its window-manager
// hints: initial state, the icon and where it goes (null: the window manager's choice), the
// name, and the position and size the user asked for.
Window Vp_Top_Level_Window(int x, int y, unsigned width, unsigned height, unsigned long background,
                           const char* name, int initial_state, const IconSpot* icon);

// A button: a simple subwindow of `parent` with a border of `border` pixels, its label (cut to
// 39 characters), its own context in the toolkit's font, the given events and, for a push
// button, the hand cursor. The caller puts it into its list.
ButtonType Vp_New_Button(Window parent, int id, const char* text, int x, int y, unsigned w,
                         unsigned h, long events, bool hand, const char* nomem,
                         unsigned border = 1);
// The drawing context of a top-level window: white on black in the toolkit's font; null when
// the server cannot give one.
GC Vp_Window_GC(Window xwin);
// Frees a button record with its context; its window goes with its parent or the display.
void Vp_Free_Button(ButtonType b);
void Vp_Set_Label(char (&Label)[40], const char* text);

LabelType SetupLabelStruct();
DataType SetupDataStruct();
void SetupWindow(int WINTYPE, int PLOTTYPE, LabelType label_ptr, DataType data_ptr, int STATE,
                 int ulx, int uly);
void Init_Main_Menu();

// ---- event loop, menus and buttons ----

// Waits while the run is stopped: handles one event, or every queued one while running.
void Event_Manager();
// Takes the next event, waiting for one, and hands it to its window, button or dialog.
void Process_One_Event();
// The time field and every open plot window, after a step.
void Refresh_Screen();
// Forgets the window of the last Expose handled (the event handler ignores repeats).
void Vp_Forget_Exposed();
// The actions of the control panel and of a plot window's buttons.
void Main_Menu(ButtonType theButton);
void Local_Window_Menu(WindowType theWindow, ButtonType theButton);
void ExitMessage(const char* Message);
void SorryMessage();
// A bevelled button, raised (state 0) or sunken (state 1), with its label.
void Paint_Button(ButtonType theButton);

// A plot window's painting (returns 1) and the PostScript print of theOpenDialogBoxWindow
// (returns 1; the PostScript prolog is written by PSHeader).
int Paint_Window(WindowType theWindow);
int PostScriptOpenWindow();
void PSHeader();
extern std::FILE* fp;  // the page being written, open only meanwhile

// ---- dialogs and crosshair ----

// The dialogs and the crosshair read-out ask the window manager to tell them when the user
// closes them (instead of ending the program): a dialog closed so is cancelled, a closed
// read-out turns the crosshair off.
void Vp_Ask_For_Close(Window xwin);
bool Vp_Is_Close_Request(const XClientMessageEvent& e);
void Vp_Closed_By_User(Window xwin);

// Whichever of a dialog and the crosshair comes first holds the run (the flag kept in
// thePrevRunFlag); the last to go sets it back.
void Vp_Hold_Run();

// The four dialog definitions; their windows exist only while they are open.
void Init_DF_DialogBox();
void Init_PS_DialogBox();
void Init_Rescale_DialogBox();
void Init_Message_DialogBox();
void Release_DialogBoxes();  // the definitions and an open dialog's records, at VpClose
void DialogBox(DialogBoxType theDialogBox);
void RescaleWindow();
void PostScriptWindow();
void Paint_DialogBox(DialogBoxType theDialogBox);
void DialogBox_Menu(DialogBoxType theDialogBox);
void ReadFromKeyborad(XKeyEvent* theEvent);
void DispatchMessage(DialogBoxType theDialogBox);
void DestroyDialogBox(DialogBoxType theDialogBox);

// The crosshair read-out and the map from its window's pixels to data values.
void Init_Crosshair(WindowType theWindow);
void DestroyCrosshair(WindowType theWindow);
void UpdateCrosshair(int x, int y);
void SetCrosshairParameters();
extern int theCrosshairx1, theCrosshairy1, theCrosshairx2, theCrosshairy2;
extern float theCrosshairmx, theCrosshairbx, theCrosshairmy, theCrosshairby;

// What Save calls with the file name (set by VpSave).
extern void (*theSaveFunction)(const char* file, void* arg);
extern void* theSaveArg;

// Heap records of the toolkit. A record that cannot be allocated writes `message` to standard
// output and ends the program (status 1). `theAllocator` is replaceable so that tests can let
// an allocation fail.
extern void* (*theAllocator)(std::size_t);
[[noreturn]] void Vp_Out_Of_Memory(const char* message);
template <class T>
T* Vp_New(const char* message) {
  void* p = theAllocator(sizeof(T));
  if (p == nullptr) Vp_Out_Of_Memory(message);
  return new (p) T();
}

}  // namespace vanplot
