// A Direct3D material record: diffuse, ambient, specular and emissive colours and the
// specular power.
#pragma once

#include "platform/d3d8/d3d8.h"

// Holds one D3DMATERIAL8 by value: the setters overwrite single members and Get hands out the
// whole record. Nothing here talks to a device, so a changed material has to be passed to the
// device again to show.
class CD3DMaterial {
 public:
  // The record has no initialiser of its own and would hold indeterminate values without this.
  CD3DMaterial() { Clear(); }
  explicit CD3DMaterial(const D3DMATERIAL8& material) : m_Material(material) {}
  CD3DMaterial& operator=(const D3DMATERIAL8& material) {
    m_Material = material;
    return *this;
  }
  virtual ~CD3DMaterial() = default;

  // Zeroes the alphas and the power as well as the colours.
  void Clear() { m_Material = D3DMATERIAL8{}; }
  void SetDiffuse(float r, float g, float b, float a) { m_Material.Diffuse = D3DCOLORVALUE{r, g, b, a}; }
  void SetDiffuse(D3DCOLORVALUE color) { m_Material.Diffuse = color; }
  void SetAmbient(float r, float g, float b, float a) { m_Material.Ambient = D3DCOLORVALUE{r, g, b, a}; }
  void SetAmbient(D3DCOLORVALUE color) { m_Material.Ambient = color; }
  void SetSpecular(float r, float g, float b, float a) { m_Material.Specular = D3DCOLORVALUE{r, g, b, a}; }
  void SetSpecular(D3DCOLORVALUE color) { m_Material.Specular = color; }
  void SetEmissive(float r, float g, float b, float a) { m_Material.Emissive = D3DCOLORVALUE{r, g, b, a}; }
  void SetEmissive(D3DCOLORVALUE color) { m_Material.Emissive = color; }
  void SetPower(float power) { m_Material.Power = power; }

  const D3DMATERIAL8& Get() const { return m_Material; }

 private:
  D3DMATERIAL8 m_Material;
};
