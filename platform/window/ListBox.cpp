// The system list box: lines of text and a selection, kept without a picture.
#include <cstring>

#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform::windowing {

// Each list message takes the state lock for its own case; any other message goes to
// DefWindowProcA without it. An unknown window answers LB_ERR.
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(window);
  if (!w) return LB_ERR;
  State& s = S();
  switch (message) {
    case LB_ADDSTRING: {
      Lock guard(s.lock);
      const char* text = reinterpret_cast<const char*>(lParam);
      // A null text becomes an empty line, and the answer is the new line's index, counted from
      // zero.
      w->listItems.emplace_back(text != nullptr ? text : "");
      return static_cast<LRESULT>(w->listItems.size() - 1);
    }
    case LB_GETCOUNT: {
      Lock guard(s.lock);
      return static_cast<LRESULT>(w->listItems.size());
    }
    case LB_SETCURSEL: {
      Lock guard(s.lock);
      auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
      // An index of -1 arrives as a huge unsigned wParam and turns back into -1 in the cast, so it
      // clears the selection and answers LB_ERR.
      if (index < 0 || index >= static_cast<int>(w->listItems.size())) {
        w->listSelection = LB_ERR;
        return LB_ERR;
      }
      w->listSelection = index;
      return index;
    }
    case LB_GETCURSEL: {
      Lock guard(s.lock);
      return w->listSelection;
    }
    case LB_RESETCONTENT: {
      Lock guard(s.lock);
      w->listItems.clear();
      // The old index would point at a line that is gone.
      w->listSelection = LB_ERR;
      return LB_OKAY;
    }
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      Lock guard(s.lock);
      if (wParam >= w->listItems.size()) return LB_ERR;
      const std::string& item = w->listItems[wParam];
      if (message == LB_GETTEXT && lParam != 0)
        std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
      // The length leaves out the terminating zero, though LB_GETTEXT copies it: "abc" writes 4
      // bytes and answers 3.
      return static_cast<LRESULT>(item.size());
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace platform::windowing
