// A pixel shader assembled from its source text, which it keeps so that it can make itself
// again after the device was lost.
#pragma once

#include <vector>

#include "engine/graphics/D3DResource.h"

class CD3DPixelShader : public CD3DResource, public ID3DDeviceResource {
 public:
  CD3DPixelShader();
  ~CD3DPixelShader() override;
  CD3DPixelShader(const CD3DPixelShader&) = delete;
  CD3DPixelShader& operator=(const CD3DPixelShader&) = delete;

  bool CreateShader(const char* source, UINT length);
  void Release();
  DWORD GetHandle() const { return m_Handle; }
  bool IsCreated() const { return m_Handle != 0; }

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;

 private:
  DWORD m_Handle = 0;
  std::vector<char> m_Source;
  bool m_Kept = false;
  std::vector<char> m_KeptSource;
};
