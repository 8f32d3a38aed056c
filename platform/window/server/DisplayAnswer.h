// The X server's first answer, waited for with a bound. A stopped server, or a forwarded
// connection whose link died, takes the connection and then says nothing: Xlib's open would wait
// for its answer without end.
#pragma once

struct _XDisplay;

namespace platform::windowing {

enum class DisplayAnswer {
  kAnswered,  // the server answered: a display to use
  kNone,      // no server takes the connection (none named, none there, or it refused)
  kSilent,    // a server took the connection and did not answer within the bound
};

// How long a server may take to answer the connection, in milliseconds.
unsigned DisplayAnswerBound();

// Opens the display DISPLAY names, waiting at most the bound. On kAnswered *display is the open
// connection, the caller's to close; its loss never ends the process through Xlib's exit. On kSilent the open goes on alone on a thread of its own and
// closes what it gets; while it waits, every later open answers kSilent at once.
DisplayAnswer OpenDisplayAnswering(_XDisplay** display);

// Whether an open given up is still waiting on its server. Once it has ended, whatever its thread
// did in Xlib is seen by the caller (tests wait for it before Xlib is used again).
bool SilentOpenPending();

// Whether the server DISPLAY names answers within the bound; its connection is closed again.
DisplayAnswer ProbeDisplay();

// The run was asked to show no picture (tests, tools): by VELMORA_HEADLESS, or by naming SDL's
// dummy driver or the offscreen one.
bool NoPictureAsked();
// Whether an SDL driver's name asks for no picture: the dummy one or the offscreen one.
bool AsksForNoPicture(const char* driver);

}  // namespace platform::windowing
