/*
 * Keeps one process-wide list of handlers paired with their tokens, and runs them in subscription
 * order under the same mutex that guards changes to the list.
 */
#include "platform/window/WindowEvents.h"

#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct Subscribers {
  // Held while handlers run, so that an unsubscribed handler is never running afterwards.
  std::mutex lock;
  std::vector<std::pair<int, WindowEventHandler>> list;
  // Never handed out twice: after 1 and 2, removing 1 still makes the next token 3.
  int next = 1;
};

Subscribers& TheSubscribers() {
  static Subscribers* subscribers = new Subscribers;  // outlives static destructors
  return *subscribers;
}

}  // namespace

int SubscribeWindowEvents(WindowEventHandler handler) {
  Subscribers& s = TheSubscribers();
  std::lock_guard<std::mutex> guard(s.lock);
  int token = s.next++;
  s.list.emplace_back(token, std::move(handler));
  return token;
}

void UnsubscribeWindowEvents(int token) {
  Subscribers& s = TheSubscribers();
  std::lock_guard<std::mutex> guard(s.lock);
  // An unknown or already removed token matches nothing and changes nothing.
  std::erase_if(s.list, [token](const auto& entry) { return entry.first == token; });
}

void PublishWindowEvent(const WindowEvent& event) {
  Subscribers& s = TheSubscribers();
  // Not recursive, so a handler must not publish from inside its call either.
  std::lock_guard<std::mutex> guard(s.lock);
  for (const auto& entry : s.list) entry.second(event);
}

}  // namespace platform
