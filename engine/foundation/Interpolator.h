// A value set with (from, to, steps), stepped once per frame and read back as an integer,
// exact at both ends. The variants differ only in the curve between the ends.
#pragma once

#include <cstdint>

class IInterpolator {
 public:
  virtual void Set(int from, int to, int steps) = 0;
  virtual int GetValue() const = 0;
  virtual void Next() = 0;
  virtual void Prev() = 0;
  virtual void SetPosition(int n) = 0;
  virtual int GetPosition() const = 0;
  virtual bool IsAtStart() const = 0;
  virtual bool IsAtEnd() const = 0;
  virtual int GetFrom() const = 0;
  virtual int GetTo() const = 0;
  virtual int GetSteps() const = 0;
  virtual ~IInterpolator() = default;
};

class CInterpolator : public IInterpolator {
 public:
  void Set(int from, int to, int steps) override;
  int GetValue() const override { return m_Value; }
  void Next() override;
  void Prev() override;
  void SetPosition(int n) override;
  int GetPosition() const override { return m_Position; }
  bool IsAtStart() const override { return m_Position == 0; }
  bool IsAtEnd() const override { return m_Position == m_Steps; }
  int GetFrom() const override { return m_From; }
  int GetTo() const override { return m_To; }
  int GetSteps() const override { return m_Steps; }

 protected:
  // The value strictly between the two ends.
  virtual int32_t Curve(int position) { return position; }
  void _Recompute();

  int32_t m_From = 0;
  int32_t m_To = 0;
  int32_t m_Position = 0;
  int32_t m_Steps = 0;
  int32_t m_Value = 0;
};

class CLinearInterpolator : public CInterpolator {
 public:
  void Set(int from, int to, int steps) override;

 protected:
  int32_t Curve(int position) override;
};

// The accelerating and logarithmic curves: a shape of the distance from the end the value
// grows away from (from, or to with negative steps), scaled so the whole count spans the range.
class CShapedInterpolator : public CInterpolator {
 public:
  void Set(int from, int to, int steps) override;

 protected:
  int32_t Curve(int position) override;
  virtual double Shape(double distance) const = 0;

 private:
  double m_Coefficient = 0.0;
  int32_t m_Base = 0;
  bool m_Reversed = false;
};

// Positive steps accelerate away from from; negative steps decelerate into to.
class CAccelInterpolator : public CShapedInterpolator {
 protected:
  double Shape(double distance) const override { return distance * distance; }
};

// Positive steps rise fast and flatten towards to; negative steps start slowly.
class CLogInterpolator : public CShapedInterpolator {
 protected:
  double Shape(double distance) const override;
};

// A quarter sine: eases out, or eases in with negative steps.
class CSineInterpolator : public CInterpolator {
 public:
  void Set(int from, int to, int steps) override;

 protected:
  int32_t Curve(int position) override;

 private:
  bool m_Reversed = false;
};
