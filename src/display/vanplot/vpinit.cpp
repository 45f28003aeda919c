// Start and end of the plotting toolkit: default file names from the command line, the display
// connection, colours, font, cursors, icon and the control panel.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {

bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

// The closest colour of the screen to a named one, as a shared read-only cell; a name that
// cannot be looked up or allocated leaves the pixel as it was.
void named_color(const char* name, unsigned long& pixel) {
  XColor screen, exact;
  if (XAllocNamedColor(theDisplay, theColormap, name, &screen, &exact)) pixel = screen.pixel;
}

void load_colors() {
  if (theDepth < 2) {
    // a monochrome screen: everything drawn white on black, the bevels alternate
    for (unsigned long& c : Color) c = theWhitePixel;
    theBorderColor = theWinTextColor = theTickMarkColor = theDBTextColor = theWhitePixel;
    theBKGDColor = theBlackPixel;
    for (int i = 0; i < 11; i++) GrayShade[i] = theWhitePixel;
    for (int i : {1, 3, 5, 6, 10}) GrayShade[i] = theBlackPixel;
    return;
  }
  for (int i = 0; i < 9; i++) named_color(theColorNames[i], Color[i]);
  for (int i = 0; i < 11; i++) named_color(theGrayShades[i], GrayShade[i]);
  named_color(WindowTextColor, theWinTextColor);
  named_color(DialogBoxTextColor, theDBTextColor);
  named_color(BorderColor, theBorderColor);
  named_color(TickMarkColor, theTickMarkColor);
  named_color(BackgroundColor, theBKGDColor);
}

void load_font() {
  theFontStruct = XLoadQueryFont(theDisplay, theFontName);
  if (theFontStruct == nullptr) {
    std::printf("can't open the specified font\n");
    throw VpExit{255};
  }
  theFont = theFontStruct->fid;
  theFontAscent = theFontStruct->ascent;
  theFontDescent = theFontStruct->descent;
  theFontHeight = theFontAscent + theFontDescent;
}

void connect() {
  theDisplay = XOpenDisplay(ReqDisp);
  if (theDisplay == nullptr) {
    std::fprintf(stderr, "Vanplot: Cannot establish connection to the XServer %s\n",
                 XDisplayName(ReqDisp));
    throw VpExit{1};
  }
  theScreen = DefaultScreen(theDisplay);
  theDepth = DefaultDepth(theDisplay, theScreen);
  theBlackPixel = BlackPixel(theDisplay, theScreen);
  theWhitePixel = WhitePixel(theDisplay, theScreen);
  theColormap = DefaultColormap(theDisplay, theScreen);
  theRootWindow = RootWindow(theDisplay, theScreen);
  theDisplayWidth = DisplayWidth(theDisplay, theScreen);
  theDisplayHeight = DisplayHeight(theDisplay, theScreen);
  std::printf("Vanplot is running on %s version %d of the X Window System, X%d R%d\n",
              ServerVendor(theDisplay), VendorRelease(theDisplay), ProtocolVersion(theDisplay),
              ProtocolRevision(theDisplay));
}

template <class T>
void release(T* p) {
  p->~T();
  ::operator delete(p);
}

void free_gc(GC gc) {
  if (gc != nullptr && theDisplay != nullptr) XFreeGC(theDisplay, gc);
}

void release_buttons(ButtonType b) {
  while (b != nullptr) {
    ButtonType next = b->next;
    Vp_Free_Button(b);
    b = next;
  }
}

}  // namespace

void Derive_File_Names(int argc, char** argv) {
  if (argc <= 1) {
    theInputFile = "No Input File";
    theDumpFile = theDefaultDumpFile;
    thePSFile = theDefaultPSFile;
    return;
  }
  theInputFile = argv[1];
  // a continued run saves under the name of the dump it came from, when that dump exists
  std::string base = theInputFile;
  if (argc > 2) {
    std::string scratch = argv[2];
    if (!exists(scratch)) scratch += theDumpExtension;
    if (exists(scratch)) base = scratch;
  }
  // the extension is cut at the last '.' after the first character, even one in a directory
  std::size_t stem = base.size();
  for (std::size_t i = base.size(); i-- > 1;)
    if (base[i] == '.') {
      stem = i;
      break;
    }
  theDumpFile = base.substr(0, stem) + theDumpExtension;
  thePSFile = base.substr(0, stem) + thePSExtension;
}

void VpInit(int argc, char** argv, double* t) {
  theTimeStep = t;
  theCodeName = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  Derive_File_Names(argc, argv);
  std::printf("\nVanplot version 1.0\n");
  connect();
  load_colors();
  load_font();
  theButtonCursor = XCreateFontCursor(theDisplay, 60);     // a hand
  theCrosshairCursor = XCreateFontCursor(theDisplay, 34);  // a crosshair
  theIcon = XCreateBitmapFromData(theDisplay, theRootWindow,
                                  reinterpret_cast<const char*>(vanplot_bits.data()), 64, 64);
  // icons line up from the lower left corner of the screen
  theIconULX = 2;
  theIconULY = theDisplayHeight - 40;
  theRunFlag = theStepFlag = 0;  // the run starts stopped
  Init_Main_Menu();
  Init_DF_DialogBox();
  Init_PS_DialogBox();
  Init_Rescale_DialogBox();
  Init_Message_DialogBox();
  theOpenDialogBox = nullptr;
  theOpenDialogBoxWindow = nullptr;
  theDialogBoxButtonLabelX = 10;
  theDialogBoxButtonLabelY = 2 * (theFontHeight + 10) + theFontAscent;
  theDialogBoxButtonSpacing = theFontHeight + 28;
  theCrosshairedWindow = nullptr;
  theWindowList = nullptr;
}

void VpClose() {
  for (WindowType w = theWindowList; w != nullptr;) {
    WindowType next = w->next;
    for (DataType d = w->data; d != nullptr;) {
      DataType dn = d->next;
      release(d);
      d = dn;
    }
    if (w->label != nullptr) release(w->label);
    release_buttons(w->button_list);
    free_gc(w->xwingc);
    release(w);
    w = next;
  }
  release_buttons(theMainMenu.button_list);
  release_buttons(theXYCrosshairWindow.button_list);
  Release_DialogBoxes();
  if (theDisplay != nullptr) {
    if (theFontStruct != nullptr) XFreeFont(theDisplay, theFontStruct);
    XCloseDisplay(theDisplay);  // the server frees the windows, contexts and pixmaps
  }
  theDisplay = nullptr;
  theFontStruct = nullptr;
  theFont = 0;
  theWindowList = nullptr;
  theMainMenu = MenuType{};
  theTimeStepButtonPtr = nullptr;
  theOpenDialogBox = nullptr;
  theOpenDialogBoxWindow = theCrosshairedWindow = nullptr;
  theXYCrosshairWindow = MenuType{};
  theSaveFunction = nullptr;
  theSaveArg = nullptr;
  Vp_Forget_Exposed();
  theRunFlag = thePrevRunFlag = theStepFlag = 0;
  theIconULX = theIconULY = 0;
  for (unsigned long& c : Color) c = 0;
  for (unsigned long& c : GrayShade) c = 0;
  theWinTextColor = theDBTextColor = theBorderColor = theTickMarkColor = theBKGDColor = 0;
}

}  // namespace vanplot
