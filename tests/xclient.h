// A second client of a test's X server, standing in for the user and the window manager:
// it moves the pointer, presses mouse buttons and strikes keys through the XTest extension,
// raises and unmaps windows, finds them by name and reads their pixels back.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <utility>
#include <vector>

namespace tesmo::testing {

class XClient {
 public:
  explicit XClient(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    if (d_ == nullptr) return;
    // the windows of the program under test come and go while this client looks at them
    static XErrorHandler previous = nullptr;
    static Display* user = nullptr;
    user = d_;
    XErrorHandler old = XSetErrorHandler([](Display* d, XErrorEvent* e) {
      return d == user ? 0 : previous != nullptr ? previous(d, e) : 0;
    });
    if (previous == nullptr) previous = old;
  }
  ~XClient() {
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  Display* display() const { return d_; }
  bool has_xtest() const {
    int event, error, major, minor;
    return d_ != nullptr && XTestQueryExtension(d_, &event, &error, &major, &minor);
  }

  // The pointer to the middle of `w`, then a press and a release of mouse button `button`.
  void click(Window w, unsigned button = 1) {
    point_at(w);
    press(button);
    release(button);
  }
  void point_at(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(d_, w, &a);
    point_at(w, a.width / 2, a.height / 2);
  }
  // The pointer to pixel (x, y) of `w`.
  void point_at(Window w, int x, int y) {
    int rx, ry;
    Window child;
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d_, -1, rx, ry, CurrentTime);
    XSync(d_, False);
  }
  void click_at(Window w, int x, int y) {
    point_at(w, x, y);
    press(1);
    release(1);
  }
  // Keys struck on the keyboard: a printable character each, or a key symbol's name between
  // angle brackets ("<BackSpace>", "<Return>"); Shift goes down where the keymap needs it.
  void type(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); i++) {
      KeySym sym = static_cast<unsigned char>(keys[i]);
      if (keys[i] == '<' && keys.find('>', i) != std::string::npos) {
        const std::size_t end = keys.find('>', i);
        sym = XStringToKeysym(keys.substr(i + 1, end - i - 1).c_str());
        i = end;
      }
      const KeyCode code = XKeysymToKeycode(d_, sym);
      const bool shift = XkbKeycodeToKeysym(d_, code, 0, 0) != sym;
      const KeyCode shift_code = XKeysymToKeycode(d_, XK_Shift_L);
      if (shift) XTestFakeKeyEvent(d_, shift_code, True, CurrentTime);
      XTestFakeKeyEvent(d_, code, True, CurrentTime);
      XTestFakeKeyEvent(d_, code, False, CurrentTime);
      if (shift) XTestFakeKeyEvent(d_, shift_code, False, CurrentTime);
      XSync(d_, False);
    }
  }
  void press(unsigned button) {
    XTestFakeButtonEvent(d_, button, True, CurrentTime);
    XSync(d_, False);
  }
  void release(unsigned button) {
    XTestFakeButtonEvent(d_, button, False, CurrentTime);
    XSync(d_, False);
  }

  void raise(Window w) {
    XRaiseWindow(d_, w);
    XSync(d_, False);
  }
  // What a window manager does to iconify a window.
  void unmap(Window w) {
    XUnmapWindow(d_, w);
    XSync(d_, False);
  }

  // What a window manager does when the user closes a window: the close request, if the window
  // asks for it (false if it does not; a window manager would then end its program).
  bool close(Window w) {
    const Atom del = XInternAtom(d_, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int n = 0;
    bool asks = false;
    if (XGetWMProtocols(d_, w, &protocols, &n)) {
      for (int i = 0; i < n; i++) asks = asks || protocols[i] == del;
      XFree(protocols);
    }
    if (!asks) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(del);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d_, w, False, NoEventMask, &e);
    XSync(d_, False);
    return true;
  }

  // The top-level windows (children of the root) named `name`.
  std::vector<Window> named(const std::string& name) {
    std::vector<Window> found;
    for (const auto& [w, wm_name] : top_level_names())
      if (wm_name == name) found.push_back(w);
    return found;
  }
  // Every top-level window that has a name.
  std::vector<Window> top_level() {
    std::vector<Window> found;
    for (const auto& entry : top_level_names()) found.push_back(entry.first);
    return found;
  }

  // The pixels of a rectangle of `w`, row by row.
  std::vector<unsigned long> pixels(Window w, int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    XImage* img = XGetImage(d_, w, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (img == nullptr) return out;
    for (int j = 0; j < height; j++)
      for (int i = 0; i < width; i++) out.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return out;
  }

 private:
  std::vector<std::pair<Window, std::string>> top_level_names() {
    std::vector<std::pair<Window, std::string>> found;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &children, &n)) return found;
    for (unsigned i = 0; i < n; i++) {
      char* wm_name = nullptr;
      if (XFetchName(d_, children[i], &wm_name) && wm_name != nullptr) {
        found.emplace_back(children[i], wm_name);
        XFree(wm_name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  Display* d_;
};

}  // namespace tesmo::testing
