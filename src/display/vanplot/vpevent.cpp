// The hand-off between the simulation and the display, and the dispatch of X events. The
// simulation and the toolkit share one thread: the driver calls VpEvent before every step and
// VpUpdate after it, and the toolkit decides there whether the run may go on.
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {

// The window of the last Expose handled: a repeat for the same window (one per exposed
// rectangle) repaints nothing.
Window thePrevExposedWindow = 0;

ButtonType find_button(ButtonType list, Window xwin) {
  for (ButtonType b = list; b != nullptr; b = b->next)
    if (b->xwin == xwin) return b;
  return nullptr;
}

// Waits for the release of mouse button `which`; presses of other buttons meanwhile are
// discarded.
void wait_for_release(unsigned which) {
  XEvent e;
  for (;;) {
    while (XCheckMaskEvent(theDisplay, ButtonPressMask, &e)) {
    }
    XMaskEvent(theDisplay, ButtonReleaseMask, &e);
    if (e.xbutton.button == which) return;
  }
}

// A push button goes down until the mouse button is released; the action then runs wherever
// the pointer is.
void press(ButtonType b, unsigned which) {
  b->state = 1;
  Paint_Button(b);
  wait_for_release(which);
  b->state = 0;
  Paint_Button(b);
}

void key_press(XKeyEvent& e) {
  DialogBoxType d = theOpenDialogBox;
  if (d == nullptr) return;
  for (int i = 0; i < d->number; i++) {
    ButtonType b = d->button_list[i].xbutton;
    if (b != nullptr && b->state == 1 && b->xwin == e.window) ReadFromKeyborad(&e);
  }
}

// A click on an item of the open dialog selects it (and deselects the one selected before), or
// deselects it when it was selected; a selected item takes the keyboard.
void dialog_click(XButtonEvent& e) {
  DialogBoxType d = theOpenDialogBox;
  DialogBoxItemType item = nullptr;
  for (int i = 0; i < d->number && item == nullptr; i++)
    if (d->button_list[i].xbutton != nullptr && d->button_list[i].xbutton->xwin == e.window)
      item = &d->button_list[i];
  if (item == nullptr) return;
  ButtonType b = item->xbutton;
  if (b->state == 1) {
    b->state = 0;
    Paint_Button(b);
    return;
  }
  for (int i = 0; i < d->number; i++) {
    ButtonType other = d->button_list[i].xbutton;
    if (other != nullptr && other != b && other->state == 1) {
      other->state = 0;
      Paint_Button(other);
      break;
    }
  }
  b->state = 1;
  Paint_Button(b);
  XSetInputFocus(theDisplay, b->xwin, RevertToParent, CurrentTime);
  wait_for_release(e.button);
  DialogBox_Menu(d);
}

// Returns false when the click went to the crosshair read-out, which keeps the remembered
// exposed window.
bool button_press(XButtonEvent& e) {
  if (theCrosshairedWindow != nullptr && e.window == theCrosshairedWindow->xwin) {
    UpdateCrosshair(e.x, e.y);
    return false;
  }
  for (WindowType w = theWindowList; w != nullptr; w = w->next)
    if (ButtonType b = find_button(w->button_list, e.window)) {
      press(b, e.button);
      Local_Window_Menu(w, b);
      break;
    }
  if (ButtonType b = find_button(theMainMenu.button_list, e.window)) {
    press(b, e.button);
    Main_Menu(b);
  }
  if (theOpenDialogBox != nullptr) dialog_click(e);
  return true;
}

void expose(Window xwin) {
  if (xwin == thePrevExposedWindow) return;
  for (WindowType w = theWindowList; w != nullptr; w = w->next) {
    if (w->xwin == xwin) {
      w->paint_function(w);
      if (theCrosshairedWindow != nullptr) SetCrosshairParameters();
      break;
    }
    if (ButtonType b = find_button(w->button_list, xwin)) {
      Paint_Button(b);
      break;
    }
  }
  if (ButtonType b = find_button(theMainMenu.button_list, xwin)) Paint_Button(b);
  if (theCrosshairedWindow != nullptr)
    if (ButtonType b = find_button(theXYCrosshairWindow.button_list, xwin)) Paint_Button(b);
  if (DialogBoxType d = theOpenDialogBox) {
    if (d->xwin == xwin) Paint_DialogBox(d);
    for (int i = 0; i < d->number; i++)
      if (d->button_list[i].xbutton != nullptr && d->button_list[i].xbutton->xwin == xwin)
        Paint_Button(d->button_list[i].xbutton);
  }
  thePrevExposedWindow = xwin;
}

void free_pixmap(WindowType w) {
  if (w->pixmap_buffer != 0) XFreePixmap(theDisplay, w->pixmap_buffer);
  w->pixmap_buffer = 0;
  w->state &= ~VP_BUFFERED;
}

WindowType plot_window(Window xwin) {
  for (WindowType w = theWindowList; w != nullptr; w = w->next)
    if (w->xwin == xwin) return w;
  return nullptr;
}

}  // namespace

void Vp_Forget_Exposed() { thePrevExposedWindow = 0; }

void Process_One_Event() {
  XEvent e;
  XNextEvent(theDisplay, &e);
  switch (e.type) {
    case KeyPress:
      key_press(e.xkey);
      break;
    case ButtonPress:
      if (!button_press(e.xbutton)) return;
      break;
    case Expose:
      expose(e.xexpose.window);
      return;
    case UnmapNotify:
      // iconified: no more repaints, and the pixmap is given back
      for (WindowType w = theWindowList; w != nullptr; w = w->next)
        if (w->xwin == e.xunmap.window) {
          free_pixmap(w);
          w->state &= ~VP_MAPPED;
        }
      break;
    case MapNotify:
      if (WindowType w = plot_window(e.xmap.window)) {
        w->state |= VP_MAPPED;
        free_pixmap(w);
      }
      break;
    case ClientMessage:
      if (Vp_Is_Close_Request(e.xclient)) Vp_Closed_By_User(e.xclient.window);
      break;
    case ConfigureNotify:
      if (WindowType w = plot_window(e.xconfigure.window)) {
        // a real resize redraws everything at the next paint; a move keeps the pixmap
        if (e.xconfigure.width != w->width || e.xconfigure.height != w->height) {
          w->width = e.xconfigure.width;
          w->height = e.xconfigure.height;
          free_pixmap(w);
        }
      }
      break;
    default:
      break;
  }
  thePrevExposedWindow = 0;
}

void Event_Manager() {
  if (theStepFlag) theStepFlag = 0;
  if (theRunFlag) {
    // running: whatever is queued, without waiting
    while (XPending(theDisplay) > 0) Process_One_Event();
  } else {
    Process_One_Event();
  }
}

void Refresh_Screen() {
  if (ButtonType t = theTimeStepButtonPtr) {
    std::snprintf(t->Label, sizeof t->Label, "Time = %g", *theTimeStep);
    Paint_Button(t);
  }
  for (WindowType w = theWindowList; w != nullptr; w = w->next)
    if (w->state & VP_MAPPED) w->paint_function(w);
}

void VpEvent() {
  // stopped: handle events until Run or Step
  while (theStepFlag == 0 && theRunFlag == 0) Event_Manager();
}

void VpUpdate() {
  Refresh_Screen();
  Event_Manager();
}

}  // namespace vanplot
