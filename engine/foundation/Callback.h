// The engine's callback objects (thread bodies, timer entries, start-up and shutdown hooks,
// playlists) and the reference-counted holder they are passed around in.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

class callback_base {
 public:
  virtual void invoke() = 0;
  virtual ~callback_base() = default;
  // Points the callback at another object; a plain function has none and refuses.
  virtual void inner_bind(void* object);
};

class function_callback : public callback_base {
 public:
  typedef void (*Function)();
  explicit function_callback(Function function) : m_Function(function) {}
  void invoke() override {
    if (m_Function != nullptr) m_Function();
  }
  void inner_bind(void* object) override;

 private:
  Function m_Function;
};

template <class T>
class method_callback : public callback_base {
 public:
  typedef void (T::*Method)();
  method_callback(T* object, Method method) : m_Object(object), m_Method(method) {}
  void invoke() override {
    if (m_Object != nullptr && m_Method != nullptr) (m_Object->*m_Method)();
  }
  void inner_bind(void* object) override { m_Object = static_cast<T*>(object); }

 private:
  T* m_Object;
  Method m_Method;
};

// A member of a base class that does not start the object: the adjustment (bytes) is added to the
// bound object's address before the call.
template <class T>
class member_callback : public callback_base {
 public:
  typedef void (T::*Method)();
  member_callback(void* object, Method method, std::ptrdiff_t adjustment = 0)
      : m_Object(object), m_Method(method), m_Adjustment(adjustment) {}
  void invoke() override {
    if (m_Object == nullptr || m_Method == nullptr) return;
    T* target = reinterpret_cast<T*>(static_cast<char*>(m_Object) + m_Adjustment);
    (target->*m_Method)();
  }
  void inner_bind(void* object) override { m_Object = object; }

 private:
  void* m_Object;
  Method m_Method;
  std::ptrdiff_t m_Adjustment;
};

inline callback_base* MakeFunctionCallback(function_callback::Function function) {
  return new function_callback(function);
}
template <class T>
callback_base* MakeMethodCallback(T* object, void (T::*method)()) {
  return new method_callback<T>(object, method);
}
// The adjustment is worked out from the derived object: the callback calls Base's member on the
// Base part of object.
template <class Base, class Derived>
callback_base* MakeMemberCallback(Derived* object, void (Base::*method)()) {
  Base* base = object;
  std::ptrdiff_t adjustment = reinterpret_cast<char*>(base) - reinterpret_cast<char*>(object);
  return new member_callback<Base>(object, method, adjustment);
}

// Owns at most one callback; each place that keeps the holder keeps one reference. Made with one
// reference; the last Release deletes the holder with its callback.
class callback_holder {
 public:
  explicit callback_holder(callback_base* callback = nullptr) : m_Callback(callback) {}
  callback_holder(const callback_holder&) = delete;
  callback_holder& operator=(const callback_holder&) = delete;

  void AddRef() { ++m_RefCount; }
  // Out of line: inlined where a caller releases several references, the optimiser takes the
  // path on which an earlier one deleted the holder for a real one and warns of a use after free.
  void Release();
  int GetRefCount() const { return m_RefCount; }

  // Deletes the callback held so far and keeps the new one.
  void Set(callback_base* callback) {
    if (callback != m_Callback.get()) m_Callback.reset(callback);
  }
  callback_base* Get() const { return m_Callback.get(); }
  bool IsEmpty() const { return m_Callback == nullptr; }
  // Invokes the callback when there is one; answers whether there was.
  bool invoke() {
    if (m_Callback == nullptr) return false;
    m_Callback->invoke();
    return true;
  }

 private:
  ~callback_holder() = default;

  std::unique_ptr<callback_base> m_Callback;
  int m_RefCount = 1;
};

// One counted reference to a holder, for containers.
class callback_ref {
 public:
  callback_ref() = default;
  // Adopts the reference the caller had.
  explicit callback_ref(callback_holder* holder) : m_Holder(holder) {}
  callback_ref(const callback_ref& other) : m_Holder(other.m_Holder) {
    if (m_Holder != nullptr) m_Holder->AddRef();
  }
  callback_ref(callback_ref&& other) noexcept : m_Holder(other.m_Holder) { other.m_Holder = nullptr; }
  callback_ref& operator=(callback_ref other) noexcept {
    std::swap(m_Holder, other.m_Holder);
    return *this;
  }
  ~callback_ref() {
    if (m_Holder != nullptr) m_Holder->Release();
  }
  callback_holder* get() const { return m_Holder; }
  callback_holder* operator->() const { return m_Holder; }
  explicit operator bool() const { return m_Holder != nullptr; }

 private:
  callback_holder* m_Holder = nullptr;
};
