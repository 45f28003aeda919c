// The plotting toolkit's global state and its compiled-in look: colour names, font, default
// file names, and the allocator of its records.
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

// Null means that there is no connection; the release code tests this before it calls X.
Display* theDisplay = nullptr;
int theScreen = 0, theDepth = 0;
int theDisplayWidth = 0, theDisplayHeight = 0;
Window theRootWindow = 0;
unsigned long theBlackPixel = 0, theWhitePixel = 0;
Colormap theColormap = 0;
// Color and GrayShade are filled index by index from theColorNames and theGrayShades, so the array
// sizes must change together.
unsigned long Color[9] = {};
unsigned long GrayShade[11] = {};
unsigned long theWinTextColor = 0, theDBTextColor = 0, theBorderColor = 0, theTickMarkColor = 0,
              theBKGDColor = 0;
Font theFont = 0;
XFontStruct* theFontStruct = nullptr;
int theFontAscent = 0, theFontDescent = 0, theFontHeight = 0;
Cursor theButtonCursor = 0, theCrosshairCursor = 0;
Pixmap theIcon = 0;
int theIconULX = 0, theIconULY = 0;
std::string theCodeName, theInputFile, theDumpFile, thePSFile;
char ReqDisp[120] = {};
double* theTimeStep = nullptr;
// VpEvent holds the simulation while both theRunFlag and theStepFlag are 0. Event_Manager clears
// theStepFlag, so a step lets the run through only once. thePrevRunFlag keeps the value to restore
// after a hold.
int theRunFlag = 0, thePrevRunFlag = 0, theStepFlag = 0;
ButtonType theTimeStepButtonPtr = nullptr;
MenuType theMainMenu;
WindowType theWindowList = nullptr;
WindowType theOpenDialogBoxWindow = nullptr, theCrosshairedWindow = nullptr;
DialogBoxType theOpenDialogBox = nullptr;
MenuType theXYCrosshairWindow;
DialogBoxType theDFDB = nullptr, thePSDB = nullptr, theRescaleDB = nullptr, theMessageDB = nullptr;
int theDialogBoxButtonLabelX = 0, theDialogBoxButtonLabelY = 0, theDialogBoxButtonSpacing = 0;
int theCrosshairx1 = 0, theCrosshairy1 = 0, theCrosshairx2 = 0, theCrosshairy2 = 0;
float theCrosshairmx = 0, theCrosshairbx = 0, theCrosshairmy = 0, theCrosshairby = 0;
// While this is null, OK in the save dialog only prints a message. theSaveArg is handed to the
// function unchanged.
void (*theSaveFunction)(const char*, void*) = nullptr;
void* theSaveArg = nullptr;

const char* const theColorNames[9] = {"cyan", "wheat",     "green", "yellow", "orange",
                                      "pink", "lightblue", "brown", "red"};
// Entry i is the shade of 10 * i percent, so the dialog background GrayShade[3] is gray30 on a
// colour screen.
const char* const theGrayShades[11] = {"gray0",  "gray10", "gray20", "gray30", "gray40", "gray50",
                                       "gray60", "gray70", "gray80", "gray90", "gray100"};
const char* const WindowTextColor = "cyan";
const char* const DialogBoxTextColor = "pink";
const char* const BorderColor = "red";
const char* const TickMarkColor = "yellow";
const char* const BackgroundColor = "black";
const char* const theFontName = "variable";
// Replaces the extension of the base name: run.dat gives run.dmp and run.ps.
const char* const theDumpExtension = ".dmp";
const char* const thePSExtension = ".ps";
const char* const theDefaultDumpFile = "output.dmp";
const char* const theDefaultPSFile = "output.ps";

namespace {
// Returns null on failure instead of throwing std::bad_alloc, so the caller can report it with its
// own message.
void* nothrow_new(std::size_t n) { return ::operator new(n, std::nothrow); }
}  // namespace

// A replacement must return memory that ::operator delete accepts, because VpClose releases the
// records that way.
void* (*theAllocator)(std::size_t) = nothrow_new;

// The toolkit cannot go on without the record: its message, then the end of the program.
void Vp_Out_Of_Memory(const char* message) {
  std::fputs(message, stdout);
  std::fflush(stdout);
  // Never returns to the caller, which therefore needs no path for a missing record after this
  // call.
  throw VpExit{1};
}

}  // namespace vanplot
