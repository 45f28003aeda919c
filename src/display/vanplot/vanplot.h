// The plotting toolkit's public calls: start it, create plot windows over the caller's arrays,
// and hand it control between time steps. Needs nothing of the simulation.
#pragma once

namespace vanplot {

// How the toolkit ends the program: its message is already written; main leaves with `status`
// (0 for a confirmed Quit, 1 without a display, 255 for a missing font or an unrecognised plot
// or state string).
struct VpExit {
  int status;
};

// Connects to the X server of DISPLAY, loads colours, font, cursors and icon, derives the
// default save and PostScript names from the command line and creates the control panel.
// `t` is the simulation time shown in the control panel.
void VpInit(int argc, char** argv, double* t);

// A plot window titled Y_Label, placed at (ulx, uly). PlotType: "linlin", "linlog", "loglog",
// "loglin"; State: "open" or "iconic". The ranges are in scaled units; an auto-rescaled axis
// takes its range from the data. The labels are kept by reference. Returns 1.
int VpSet2D(const char* PlotType, const char* X_Label, const char* Y_Label, const char* State,
            int ulx, int uly, float X_Scale, float Y_Scale, int X_Auto_Rescale, int Y_Auto_Rescale,
            float X_Min, float X_Max, float Y_Min, float Y_Max);

// Attach a data set to the window created last: a polyline (VpCurve) or separate points
// (VpScat2D) of *npoints values, read anew at every paint. `color` indexes the palette.
void VpCurve(float* x_array, float* y_array, int* npoints, int color);
void VpScat2D(float* x_array, float* y_array, int* npoints, int color);

// A function the window created last calls with `arg` before it reads its arrays, for arrays
// made from the caller's state for this window alone: they then cost nothing while the window
// is iconified.
void VpRefresh(void (*refresh)(void*), void* arg);

// What the Save dialog calls, with the file name the user confirmed, to write the state of the
// run. The run is stopped meanwhile, between two steps.
void VpSave(void (*save)(const char* file, void* arg), void* arg);

// Control between time steps: VpEvent before a step (waits while the run is stopped),
// VpUpdate after it (repaints the open windows and handles the queued events).
void VpEvent();
void VpUpdate();

// Frees every record and closes the connection, so that the toolkit can be started again
// (tests start it once per display they use).
void VpClose();

}  // namespace vanplot
