/* x_repaint_probe: times a program's repaints under X with real input, for bench/viewer_dense_page.
 *
 *   x_repaint_probe WINDOW QUIET_MS ACTION ARGUMENT...
 *
 * WINDOW is the program's top-level X window (decimal or 0x hex). The X DAMAGE extension reports
 * every rectangle the program puts on the window; input goes in through XTEST, as from a person.
 * Times are printed in microseconds, one "name value" a line:
 *   key KEYSYM            presses and releases the key: "first" (to the first repaint) and
 *                         "idle" (to the last repaint before QUIET_MS without one)
 *   wheel BUTTON X Y      one wheel notch (button 4 up, 5 down) over the window point: the same
 *   stroke X1 Y1 X2 Y2 N  presses the left button at the first window point, moves in N steps to
 *                         the second, each move waiting for its repaint (at most 200 ms), and
 *                         releases: "move" (the median of move to repaint), "move_max", and
 *                         "up_idle" (release to the last repaint)
 *   rub X Y W N           the same in N moves to and fro across W pixels from the point
 * With PROBE_AREA=X,Y,W,H in the environment only repaints that touch that rectangle of the window
 * count (a movie playing elsewhere on the page repaints all the time).
 * Rules: the window's repaints before the action are drained first; a repaint that never comes
 * counts as the wait's whole length. Nothing is written to the program but the input. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static Display* display;
static Window window;
static int damageEvent;
static long quietUs;
static int areaSet;
static XRectangle area;

/* Whether the repaint counts: it touches the area, or no area was given. */
static int Counts(const XDamageNotifyEvent* e) {
  if (!areaSet) return 1;
  return e->area.x < area.x + area.width && area.x < e->area.x + e->area.width && e->area.y < area.y + area.height &&
         area.y < e->area.y + e->area.height;
}

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

/* Waits up to timeoutUs for a repaint; its time, or -1 when none came. */
static long long NextDamage(long long timeoutUs) {
  const long long end = Now() + timeoutUs;
  for (;;) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == damageEvent + XDamageNotify && Counts((const XDamageNotifyEvent*)&e)) return Now();
    }
    const long long left = end - Now();
    if (left <= 0) return -1;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(display), &fds);
    struct timeval tv = {(time_t)(left / 1000000), (suseconds_t)(left % 1000000)};
    select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &tv);
  }
}

/* The time of the last repaint before a quiet period (the start when none came at all). */
static long long LastDamage(long long start) {
  long long last = start;
  for (;;) {
    const long long t = NextDamage(quietUs);
    if (t < 0) return last;
    last = t;
  }
}

static void Drain(void) {
  XSync(display, False);
  LastDamage(Now());
}

static void ToRoot(int x, int y, int* rx, int* ry) {
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, rx, ry, &child);
}

static void MoveTo(int x, int y) {
  int rx, ry;
  ToRoot(x, y, &rx, &ry);
  XTestFakeMotionEvent(display, -1, rx, ry, 0);
  XFlush(display);
}

static void Button(unsigned button, Bool down) {
  XTestFakeButtonEvent(display, button, down, 0);
  XFlush(display);
}

static int CompareLong(const void* a, const void* b) {
  const long long x = *(const long long*)a, y = *(const long long*)b;
  return x < y ? -1 : x > y;
}

/* Moves along the points, each waiting for its repaint; prints the move figures and the release's. */
static void Gesture(const int* xs, const int* ys, int count) {
  long long* waits = calloc((size_t)count, sizeof *waits);
  MoveTo(xs[0], ys[0]);
  Drain();
  Button(1, True);
  LastDamage(Now());
  for (int i = 1; i < count; ++i) {
    const long long start = Now();
    MoveTo(xs[i], ys[i]);
    const long long t = NextDamage(200000);
    waits[i - 1] = (t < 0 ? start + 200000 : t) - start;
  }
  const long long up = Now();
  Button(1, False);
  printf("up_idle %lld\n", LastDamage(up) - up);
  qsort(waits, (size_t)(count - 1), sizeof *waits, CompareLong);
  printf("move %lld\nmove_max %lld\n", waits[(count - 1) / 2], waits[count - 2]);
  free(waits);
}

static void Timed(void (*act)(const char**), const char** args) {
  Drain();
  const long long start = Now();
  act(args);
  const long long first = NextDamage(10000000);
  if (first < 0) {
    printf("first -1\nidle -1\n");
    return;
  }
  printf("first %lld\nidle %lld\n", first - start, LastDamage(first) - start);
}

static void PressKey(const char** args) {
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(args[0]));
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  XFlush(display);
}

static void Wheel(const char** args) {
  Button((unsigned)atoi(args[0]), True);
  Button((unsigned)atoi(args[0]), False);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s WINDOW QUIET_MS ACTION ARGUMENT...\n", argv[0]);
    return 2;
  }
  display = XOpenDisplay(NULL);
  if (!display) return 1;
  int error, major, minor;
  if (!XDamageQueryExtension(display, &damageEvent, &error) ||
      !XTestQueryExtension(display, &error, &error, &major, &minor)) {
    fprintf(stderr, "x_repaint_probe: the X server has no DAMAGE or XTEST\n");
    return 1;
  }
  window = (Window)strtoul(argv[1], NULL, 0);
  const char* given = getenv("PROBE_AREA");
  int ax, ay, aw, ah;
  if (given && sscanf(given, "%d,%d,%d,%d", &ax, &ay, &aw, &ah) == 4) {
    areaSet = 1;
    area.x = (short)ax;
    area.y = (short)ay;
    area.width = (unsigned short)aw;
    area.height = (unsigned short)ah;
  }
  quietUs = atol(argv[2]) * 1000;
  XDamageCreate(display, window, XDamageReportRawRectangles);
  const char* action = argv[3];
  const char** args = (const char**)argv + 4;
  const int count = argc - 4;
  if (!strcmp(action, "key") && count == 1) {
    Timed(PressKey, args);
  } else if (!strcmp(action, "wheel") && count == 3) {
    MoveTo(atoi(args[1]), atoi(args[2]));
    Timed(Wheel, args);
  } else if ((!strcmp(action, "stroke") && count == 5) || (!strcmp(action, "rub") && count == 4)) {
    const int rub = !strcmp(action, "rub"), n = atoi(args[rub ? 3 : 4]);
    if (n < 2) return 2;
    int* xs = calloc((size_t)n, sizeof *xs);
    int* ys = calloc((size_t)n, sizeof *ys);
    for (int i = 0; i < n; ++i) {
      if (rub) {
        const int w = atoi(args[2]), phase = (i * 16) % (2 * w);
        xs[i] = atoi(args[0]) + (phase < w ? phase : 2 * w - phase);
        ys[i] = atoi(args[1]) + (i % 7);
      } else {
        xs[i] = atoi(args[0]) + (atoi(args[2]) - atoi(args[0])) * i / (n - 1);
        ys[i] = atoi(args[1]) + (atoi(args[3]) - atoi(args[1])) * i / (n - 1);
      }
    }
    Gesture(xs, ys, n);
    free(xs);
    free(ys);
  } else {
    fprintf(stderr, "x_repaint_probe: unknown action %s\n", action);
    return 2;
  }
  XCloseDisplay(display);
  return 0;
}
